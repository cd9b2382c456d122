# Set-up, build, run and test in one step each, also on a fresh Debian 12 machine.
#   make run    install what is missing, build, start the program
#   make test   install what is missing, build, run every test
#   make asan   the tests again under AddressSanitizer and UndefinedBehaviorSanitizer
#   make bench  build and run the benchmarks

PACKAGES := qt6-base-dev qt6-svg-dev libxkbcommon-dev libgtest-dev libbenchmark-dev libcli11-dev libhts-dev zlib1g-dev pkg-config cmake g++ make python3-dendropy
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
JOBS := $(shell nproc 2>/dev/null || echo 2)

.PHONY: deps run test asan bench build clean

deps:
	@missing=""; for p in $(PACKAGES); do \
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
	ctest --preset release

asan: deps
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan

bench: build
	./build/bench/dornaveltis_bench
	./bench/against_r.sh

clean:
	rm -rf build build-asan
