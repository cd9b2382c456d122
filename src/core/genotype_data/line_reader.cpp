#include "genotype_data/line_reader.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "concurrency/background_worker.h"
#include "concurrency/processor_cores.h"
#include "genotype_data/errors.h"
#include "genotype_data/genotype_code.h"
#include "genotype_data/memory_budget.h"

namespace dv {
namespace {

constexpr char kEndOfFile = 26;                   // Ctrl-Z ends a text file
constexpr std::uint64_t kReadAheadFromBlocks = 16;  // files of more blocks are read a block ahead
constexpr size_t kSearchBlock = size_t{1} << 20;     // bytes searched for a byte 26 at a time
constexpr std::uint64_t kMemoryCheckEvery = std::uint64_t{16} << 20;  // bytes read between looks at the memory

// One block of a regular file: up to n bytes at offset into to. r is what came (0 at the
// end of the file; -1 with err on a failure), before26 the bytes before the first byte 26
// among them (r when there is none).
struct Block {
    ssize_t r = 0;
    int err = 0;
    size_t before26 = 0;
};

Block ReadBlock(int fd, char* to, size_t n, std::uint64_t offset) {
    Block b;
    do {
        b.r = ::pread(fd, to, n, static_cast<off_t>(offset));
    } while (b.r < 0 && errno == EINTR);
    if (b.r < 0) {
        b.err = errno;
        return b;
    }
    const void* z = std::memchr(to, kEndOfFile, static_cast<size_t>(b.r));
    b.before26 = z ? static_cast<size_t>(static_cast<const char*>(z) - to) : static_cast<size_t>(b.r);
    return b;
}

}  // namespace

[[noreturn]] void IoError(int err) { throw Error("E/A-Fehler " + IntToStr(err)); }

bool IsSampleLine(std::string_view head) {
    const std::string_view t = TrimLeadingBlanks(head);
    return !t.empty() && t[0] >= '1' && t[0] <= '9';
}

// Reads the blocks of a regular file one ahead, on a thread of its own: while the lines
// of one block are taken apart and stored, the system copies the next one from the file
// (on a large file that copy is as much work as everything else the reading does).
class BlockReadAhead {
public:
    explicit BlockReadAhead(int fd) : fd_(fd) {}
    // Starts reading a block; `to` stays untouched by anyone else until take().
    void start(char* to, size_t n, std::uint64_t offset) {
        worker_.add([this, to, n, offset] { block_ = ReadBlock(fd_, to, n, offset); });
    }
    // Waits for the block started last.
    Block take() {
        worker_.wait();
        return block_;
    }

private:
    int fd_;
    Block block_;
    BackgroundWorker worker_;  // last: ends before what it works on
};

LineReader::LineReader(std::string_view text) : nextMemoryCheck_(kMemoryCheckEvery) {
    const void* z = std::memchr(text.data(), kEndOfFile, text.size());
    data_ = text.data();
    len_ = z ? static_cast<const char*>(z) - text.data() : text.size();
    end_ = true;
}

LineReader::LineReader(int fd, bool sizeKnown, std::uint64_t size, size_t blockSize)
    : buffer_(blockSize > 0 ? blockSize : 1), fd_(fd), sizeKnown_(sizeKnown), size_(size),
      nextMemoryCheck_(kMemoryCheckEvery) {
    // A regular file of many blocks is read a block ahead when a second core is there to
    // copy it (on a few blocks, handing them over costs more than it saves). Each of the
    // two buffers then has room for the unread end of the last block before the new one
    // (see refillReadAhead).
    if (sizeKnown_ && size_ / kReadAheadFromBlocks > buffer_.size() && ProcessorCores() >= 2) {
        block_ = buffer_.size();
        buffer_.resize(2 * block_);
        spare_.resize(2 * block_);
    }
    // The buffer is filled at once: backed in one call, its pages cost about half as much
    // as when the system faults them in one by one while it copies the file.
    if (sizeKnown_)
        PrefaultPages(buffer_.data(), static_cast<size_t>(std::min<std::uint64_t>(buffer_.size(), size_)));
    data_ = buffer_.data();
}

LineReader::~LineReader() = default;

bool LineReader::atEnd() {
    skipLineFeed();
    return pos_ == len_ && !refill();
}

bool LineReader::firstLineIs(std::string_view word) {
    if (peek(word.size() + 1) != word) return false;
    skipLine();
    return true;
}

std::string_view LineReader::line(size_t keep) {
    skipLineFeed();
    size_t searched = 0;  // bytes after pos_ already searched for the line end
    for (;;) {
        const void* cr = std::memchr(data_ + pos_ + searched, '\r', len_ - pos_ - searched);
        if (cr) {
            const size_t end = static_cast<const char*>(cr) - data_;
            std::string_view z(data_ + pos_, std::min(end - pos_, keep));
            pos_ = end + 1;
            lineEnd();
            inBuffer_ = true;
            return z;
        }
        if (len_ - pos_ > keep) {
            rest_.assign(data_ + pos_, keep);
            pos_ = len_;
            skipLine();
            inBuffer_ = false;
            return rest_;
        }
        searched = len_ - pos_;
        if (!refill()) {  // the last line, without a line end
            std::string_view z(data_ + pos_, std::min(len_ - pos_, keep));
            pos_ = len_;
            inBuffer_ = false;
            return z;
        }
    }
}

std::uint64_t LineReader::skipLine() {
    skipLineFeed();
    std::uint64_t skipped = 0;
    for (;;) {
        const void* cr = std::memchr(data_ + pos_, '\r', len_ - pos_);
        if (cr) {
            const size_t end = static_cast<size_t>(static_cast<const char*>(cr) - data_);
            skipped += end - pos_;
            pos_ = end + 1;
            lineEnd();
            return skipped;
        }
        skipped += len_ - pos_;
        pos_ = len_;
        if (!refill()) return skipped;
    }
}

std::string_view LineReader::peek(size_t k) {
    skipLineFeed();
    while (len_ - pos_ < k && !std::memchr(data_ + pos_, '\r', len_ - pos_) && refill()) {
    }
    std::string_view z(data_ + pos_, std::min(k, len_ - pos_));
    const size_t cr = z.find('\r');
    return cr == std::string_view::npos ? z : z.substr(0, cr);
}

std::string LineReader::integerToken() {
    skipLineFeed();
    for (;;) {
        while (pos_ < len_ && static_cast<unsigned char>(data_[pos_]) <= 32) {
            if (data_[pos_] == '\r') ++line_;
            ++pos_;
        }
        if (pos_ < len_) break;
        if (!refill()) return {};
    }
    tokenLine_ = line_;
    std::string token;
    while (token.size() < 32) {
        if (pos_ == len_ && !refill()) break;
        const char c = data_[pos_];
        if (static_cast<unsigned char>(c) <= 32) break;
        token += c;
        ++pos_;
    }
    skipLine();
    return token;
}

bool LineReader::atLeastLeft(std::uint64_t k) {
    skipLineFeed();
    if (len_ - pos_ >= k) return true;
    if (end_) return false;
    if (!sizeKnown_) {
        while (len_ - pos_ < k && refill()) {
        }
        return len_ - pos_ >= k;
    }
    // A regular file: the bytes after the buffer, up to k in all, searched for a 26.
    if (size_ - consumed() < k) return false;
    std::vector<char> block(kSearchBlock);
    std::uint64_t offset = base_ + len_;
    const std::uint64_t until = consumed() + k;
    while (offset < until) {
        const size_t n = static_cast<size_t>(std::min<std::uint64_t>(block.size(), until - offset));
        const Block b = ReadBlock(fd_, block.data(), n, offset);
        if (b.r < 0) IoError(b.err);
        if (b.r == 0) return false;  // shorter than its size said
        if (b.before26 < static_cast<size_t>(b.r)) return false;
        offset += static_cast<std::uint64_t>(b.r);
    }
    return true;
}

std::uint64_t LineReader::bytesLeft() {
    skipLineFeed();
    if (end_) return len_ - pos_;
    const std::uint64_t read = consumed();
    return size_ > read ? size_ - read : 0;
}

// A line feed directly after a carriage return belongs to the line end.
void LineReader::skipLineFeed() {
    if (!lineFeedOpen_) return;
    lineFeedOpen_ = false;
    if (pos_ == len_ && !refill()) return;
    if (data_[pos_] == '\n') ++pos_;
}

// Reads the next block of the file behind the unread bytes, which move to the front of
// the buffer; the buffer grows only when one line fills it. False when nothing more came
// (end of the file or a byte 26).
bool LineReader::refill() {
    if (end_) return false;
    if (beforeRefill && fd_ >= 0) beforeRefill();
    if (block_ > 0) return refillReadAhead();
    if (pos_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + pos_, len_ - pos_);
        base_ += pos_;
        len_ -= pos_;
        pos_ = 0;
    }
    checkMemory(buffer_.size());
    if (len_ == buffer_.size()) buffer_.resize(buffer_.size() * 2);
    data_ = buffer_.data();
    ssize_t r;
    do {
        r = ::read(fd_, buffer_.data() + len_, buffer_.size() - len_);
    } while (r < 0 && errno == EINTR);
    if (r < 0) IoError(errno);
    if (r == 0) {
        end_ = true;
        return false;
    }
    const char* fresh = buffer_.data() + len_;
    const void* z = std::memchr(fresh, kEndOfFile, static_cast<size_t>(r));
    if (z) {
        const size_t before = static_cast<const char*>(z) - fresh;
        len_ += before;
        end_ = true;
        return before > 0;
    }
    len_ += static_cast<size_t>(r);
    return true;
}

// refill for a file read a block ahead. The block lands in the second half of the spare
// buffer; the unread end of the current one is copied just before it, and the two
// buffers change places. An unread end longer than that room (a line longer than a
// block) stays in the current buffer instead, and the block is copied behind it.
bool LineReader::refillReadAhead() {
    checkMemory(buffer_.size());
    Block b;
    if (!ahead_) {  // the first block, read here; from now on one is read ahead
        nextBlock_ = base_ + len_;
        b = ReadBlock(fd_, spare_.data() + block_, block_, nextBlock_);
        ahead_ = std::make_unique<BlockReadAhead>(fd_);
    } else {
        b = ahead_->take();
    }
    if (b.r < 0) IoError(b.err);
    const char* fresh = spare_.data() + block_;
    const size_t rest = len_ - pos_;
    if (rest <= block_) {
        char* start = spare_.data() + block_ - rest;
        if (rest > 0) std::memcpy(start, data_ + pos_, rest);
        buffer_.swap(spare_);
        data_ = start;
    } else {
        std::memmove(buffer_.data(), data_ + pos_, rest);
        if (buffer_.size() < rest + b.before26) buffer_.resize(std::max(2 * buffer_.size(), rest + b.before26));
        std::memcpy(buffer_.data() + rest, fresh, b.before26);
        data_ = buffer_.data();
    }
    base_ += pos_;
    pos_ = 0;
    len_ = rest + b.before26;
    nextBlock_ += static_cast<std::uint64_t>(b.r);
    if (b.r == 0 || b.before26 < static_cast<size_t>(b.r)) {
        end_ = true;
        return b.before26 > 0;
    }
    // The next block goes to the buffer just left, whose lines are all stored.
    ahead_->start(spare_.data() + block_, block_, nextBlock_);
    return true;
}

// Whatever the file brings, the process stays within the memory limit: an endless pipe
// stops here instead of filling the machine.
void LineReader::checkMemory(size_t buffer) {
    if (base_ + len_ >= nextMemoryCheck_) {
        nextMemoryCheck_ = base_ + len_ + kMemoryCheckEvery;
        if (AvailableMemory() < 2 * buffer) throw std::bad_alloc();
    }
}

}  // namespace dv
