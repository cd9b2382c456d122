# Set-up, build, run and test in one step each, also on a fresh Debian 12 machine.
#   make run    install what is missing, build, start the program
#   make test   install what is missing, build, run every test
#   make asan   the tests again under AddressSanitizer and UndefinedBehaviorSanitizer,
#               leaks reported too
#   make fuzz   install clang, build the fuzz targets and run them for FUZZ_SECONDS in all
#               (default 120), as many side by side as there are cores (or FUZZ_JOBS)
#   make fuzz-long  the same for an hour (FUZZ_SECONDS, default 3600), findings kept and the
#               run going on; then the corpus kept in tests/fuzz/corpus is merged anew
#   make bench  build and run the benchmarks
#   make package  build the Debian package build/dornaveltis_*.deb (apt install ./build/dornaveltis_*.deb)

PACKAGES := python3 qt6-base-dev qt6-svg-dev libxkbcommon-dev libgtest-dev libbenchmark-dev libcli11-dev libhts-dev zlib1g-dev pkg-config cmake g++ make python3-dendropy qt6-translations-l10n dpkg-dev file
# What the fuzz targets need besides: clang and its libFuzzer.
FUZZ_PACKAGES := clang-14 libclang-rt-14-dev
FUZZ_JOBS ?= $(shell nproc 2>/dev/null || echo 2)
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
JOBS := $(shell nproc 2>/dev/null || echo 2)

.PHONY: deps deps-fuzz install-packages run test asan fuzz fuzz-long fuzz-build bench build package clean

deps:
	@$(MAKE) --no-print-directory install-packages LIST="$(PACKAGES)"

deps-fuzz:
	@$(MAKE) --no-print-directory install-packages LIST="$(PACKAGES) $(FUZZ_PACKAGES)"

install-packages:
	@missing=""; for p in $(LIST); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  $(SUDO) apt-get update -q && \
	  DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -q --no-install-recommends $$missing; \
	fi

build: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS)

run: build
	./build/dornaveltis

test: build
	ctest --preset release -j $(JOBS)

asan: deps
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan -j $(JOBS)

fuzz-build: deps-fuzz
	CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz -DDV_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build build-fuzz --target dv_fuzz_targets -j $(JOBS)

fuzz: fuzz-build
	FUZZ_JOBS=$(FUZZ_JOBS) tests/fuzz/run.sh build-fuzz $(or $(FUZZ_SECONDS),120)

fuzz-long: fuzz-build
	FUZZ_JOBS=$(FUZZ_JOBS) tests/fuzz/run.sh build-fuzz $(or $(FUZZ_SECONDS),3600) long

bench: build
	./build/bench/dornaveltis_bench
	./bench/against_r.sh

package: build
	cd build && cpack -G DEB

clean:
	rm -rf build build-asan build-fuzz
