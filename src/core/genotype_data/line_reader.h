#pragma once
// The text layer of a genotype file, shared by the reader and the streaming mode's
// locus blocks: lines ending at CR (an LF right after it belongs to the line end), the
// file ending at its physical end or at the first byte 26, a line read at the end giving
// the empty line. Reads an open file in large blocks, keeping only the current line and
// the block around it; or works straight on contents already in memory.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "genotype_data/fresh_memory.h"

namespace dv {

// "E/A-Fehler N": the system refused to read the file.
[[noreturn]] void IoError(int err);

// A line whose first seven characters (head: up to seven bytes of it), less leading
// blanks, start with a digit 1-9 is a sample line; any other is a population line.
bool IsSampleLine(std::string_view head);

class BlockReadAhead;

class LineReader {
public:
    static constexpr size_t kWholeLine = static_cast<size_t>(-1);

    // Contents in memory: nothing is copied.
    explicit LineReader(std::string_view text);
    // An open file read in blocks of blockSize bytes; size is its size when it is a regular
    // file (sizeKnown), otherwise unknown.
    LineReader(int fd, bool sizeKnown, std::uint64_t size, size_t blockSize);
    ~LineReader();
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // True at the physical end of the file or before a byte 26.
    bool atEnd();
    // Line 1 is exactly the word: then it is consumed. Looks at no more than the word and
    // one byte after it, so an endless or binary file is turned away at once.
    bool firstLineIs(std::string_view word);
    // The next line without its line end. At most `keep` bytes of it are kept; the rest of
    // a longer line is skipped without being held in memory. The view stays valid until
    // the next call.
    std::string_view line(size_t keep = kWholeLine);
    // Whether the last line that line() gave lies in the buffer with at least one more byte
    // of the buffer after it (its line end or the rest of the line): it then stays there
    // until the buffer is next filled, which first calls beforeRefill.
    bool inBuffer() const { return inBuffer_; }
    // Called before the buffer's bytes are moved or overwritten, for whoever holds lines
    // in it.
    std::function<void()> beforeRefill;
    // Skips the rest of the current line and its line end; gives the bytes skipped before
    // the line end.
    std::uint64_t skipLine();
    // Up to k bytes from the start of the next line, not beyond its line end; nothing is
    // consumed.
    std::string_view peek(size_t k);
    // The integer token of line 3: characters with codes up to 32 before it are skipped
    // (empty lines too), it ends at the next such character, at most 32 characters are
    // taken, and the rest of its line is skipped. Empty at the end of the file.
    std::string integerToken();
    // Whether at least k bytes follow the current position before the end of the file
    // (its physical end or the first byte 26). The answer depends on those bytes alone,
    // the same for a file, a pipe and a text in memory: a file is searched ahead for a
    // byte 26 without being kept, a pipe is read ahead into the buffer, as far as k bytes
    // and no further.
    bool atLeastLeft(std::uint64_t k);
    // Bytes left after the current position (and after the line feed of a line end); for
    // a file its size says so, a byte 26 further on not counted (an estimate for room).
    std::uint64_t bytesLeft();
    // Bytes consumed so far: the file offset of the next byte not consumed.
    std::uint64_t consumed() const { return base_ + pos_; }
    // Number of the line the next read starts in (line ends consumed + 1).
    std::int64_t lineNumber() const { return line_; }
    // Number of the line that held the last integer token.
    std::int64_t tokenLine() const { return tokenLine_; }

private:
    void lineEnd() {
        ++line_;
        lineFeedOpen_ = true;
    }
    void skipLineFeed();
    bool refill();
    bool refillReadAhead();
    void checkMemory(size_t buffer);

    const char* data_ = nullptr;  // the unread bytes are data_[pos_ .. len_)
    size_t pos_ = 0;
    size_t len_ = 0;
    // Not cleared when made or grown: only the bytes read into it are looked at, and a
    // large buffer is then first touched where the file's bytes land.
    std::vector<char, DefaultInitAllocator<char>> buffer_;
    // Reading a block ahead: the block size (0: not read ahead), the spare buffer, the file
    // offset of the block after the one being read and the thread that reads it, declared
    // after the buffers, so that it ends before them.
    size_t block_ = 0;
    std::vector<char, DefaultInitAllocator<char>> spare_;
    std::uint64_t nextBlock_ = 0;
    std::unique_ptr<BlockReadAhead> ahead_;
    std::string rest_;
    int fd_ = -1;
    bool end_ = false;  // nothing more will come from the file
    bool lineFeedOpen_ = false;
    bool inBuffer_ = false;
    bool sizeKnown_ = true;
    std::uint64_t size_ = 0;
    std::uint64_t base_ = 0;  // file offset of data_[0]
    std::uint64_t nextMemoryCheck_;  // bytes read at the next look at the memory
    std::int64_t line_ = 1;
    std::int64_t tokenLine_ = 3;
};

}  // namespace dv
