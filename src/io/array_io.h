// Host-call array writer: the layout of the block that the accelerator side
// sends, and the record and overflow routines of the context on this side.
#ifndef KORVO_IO_ARRAY_IO_H
#define KORVO_IO_ARRAY_IO_H

#include <cstddef>
#include <cstdint>

#include "korvo/records.h"

namespace korvo::io {

// Head of the input block (little-endian, no alignment guaranteed): the
// element type code, four reserved bytes, the element count and the sender's
// I/O context.  The format bytes follow at kArrayFormatOffset, then the
// packed elements.
struct array_block_head {
    int32_t type_code;
    uint32_t reserved4;
    int64_t count;
    io_context ctx;
};
static_assert(offsetof(array_block_head, type_code) == 0);
static_assert(offsetof(array_block_head, reserved4) == 4);
static_assert(offsetof(array_block_head, count) == 8);
static_assert(offsetof(array_block_head, ctx) == 16);
static_assert(sizeof(io_context) == 864);
constexpr std::size_t kArrayFormatOffset = 880;
static_assert(sizeof(array_block_head) == kArrayFormatOffset);

// Element type codes that have an entry point, and their sizes in the block.
constexpr int32_t kElementInt1 = 1;
constexpr int32_t kElementInt2 = 2;
constexpr int32_t kElementInt4 = 3;
constexpr int32_t kElementReal4 = 4;
constexpr int32_t kElementReal8 = 5;
constexpr int32_t kElementLogical1 = 6;
constexpr int32_t kElementLogical4 = 7;
constexpr int32_t kElementComplex4 = 8;
constexpr int32_t kElementComplex8 = 9;
constexpr int32_t kElementLogical2 = 12;
constexpr int32_t kElementLogical8 = 13;
constexpr int32_t kElementInt8 = 14;

// Size in bytes of one element of the type code; 0 for codes that are not
// written (and take no room in the block).
constexpr int64_t element_size(int32_t type_code) {
    switch (type_code) {
        case kElementInt1:
        case kElementLogical1:
            return 1;
        case kElementInt2:
        case kElementLogical2:
            return 2;
        case kElementInt4:
        case kElementReal4:
        case kElementLogical4:
            return 4;
        case kElementReal8:
        case kElementComplex4:
        case kElementLogical8:
        case kElementInt8:
            return 8;
        case kElementComplex8:
            return 16;
        default:
            return 0;
    }
}

// Record routine of the context on this side: ends the record with a
// newline, growing the buffer first when it is full.
int32_t zmcall_write_sequential_buffer_output(io_context *ctx);

// Overflow routine: doubles the buffer.  A buffer of capacity 0 cannot be
// grown: "Buffer overflow" is reported and the store fails with code 100.
int32_t zmcall_write_sequential_buffer_overflow(io_context *ctx);

// Writes a real or complex element (type codes 4, 5, 8 and 9) through its
// dusty entry point; other codes write nothing.
int32_t write_real_element(io_context *ctx, int32_t type_code, const unsigned char *element);

}  // namespace korvo::io

#endif  // KORVO_IO_ARRAY_IO_H
