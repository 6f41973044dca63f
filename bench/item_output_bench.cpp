// Integer item output through the dusty entry point, on format text and on
// an edit list, against snprintf writing the same field.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "korvo/format.h"

namespace {

// Ends a record by starting the next one at the beginning of the buffer.
int32_t restart_record(io_context *ctx) {
    ctx->pos = 0;
    ctx->tidemark = 0;
    ctx->left_limit = 0;
    return 0;
}

int32_t no_room(io_context *) { return 100; }

void write_items(benchmark::State &state, bool edit_list) {
    static const char format[] = "(8I12)";
    std::vector<char> record(256);
    io_context ctx{};
    ctx.record = record.data();
    ctx.capacity = static_cast<int64_t>(record.size());
    ctx.overflow_cb = no_room;
    ctx.record_cb = restart_record;
    ctx.cond_flags = KORVO_COND_ERR;
    const int32_t rc = edit_list ? __TAVf2003_establish_format_internal(&ctx, format, sizeof format - 1, 2)
                                 : __TAVf2003_establish_format(&ctx, format, sizeof format - 1, 2);
    if (rc != 0) state.SkipWithError("format not established");
    int32_t value = 1;
    for (auto _ : state) {
        if (__TAVf2003_dusty_fmt_write_i(&ctx, value) != 0) state.SkipWithError("item failed");
        value = static_cast<int32_t>(static_cast<uint32_t>(value) * 7u + 13u);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_DustyWriteI_Text(benchmark::State &state) { write_items(state, false); }
void BM_DustyWriteI_EditList(benchmark::State &state) { write_items(state, true); }

// Peer: the same field by the C library.
void BM_Snprintf_I12(benchmark::State &state) {
    char record[256];
    int64_t pos = 0;
    int32_t value = 1;
    for (auto _ : state) {
        if (pos > 8 * 12 - 12) pos = 0;
        pos += std::snprintf(record + pos, sizeof record - static_cast<size_t>(pos), "%12d", value);
        benchmark::DoNotOptimize(record);
        value = static_cast<int32_t>(static_cast<uint32_t>(value) * 7u + 13u);
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_DustyWriteI_Text);
BENCHMARK(BM_DustyWriteI_EditList);
BENCHMARK(BM_Snprintf_I12);

}  // namespace

BENCHMARK_MAIN();
