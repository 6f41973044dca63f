// Moving from one data edit to the next: the walk of format text against
// the walk of its edit list, and establishing a format by compiling it
// against establishing it as text.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "korvo/alloc.h"
#include "korvo/format.h"

namespace {

// By Fortran's reversion rule only the first pass covers all eight data edits; later passes resume
// at 3(I2,1X), which leaves four: three I2 and one G10.3.
const char format[] = "(I5,2X,F8.3,1X,A4,'|',E12.4E2,BZ,3(I2,1X),TL3,G10.3)";

// Serves as record_cb: a new record reuses the same buffer from its start, so the walk can go on
// without output.
int32_t restart_record(io_context *ctx) {
    ctx->pos = 0;
    ctx->tidemark = 0;
    ctx->left_limit = 0;
    return 0;
}

int32_t no_room(io_context *) { return 100; }

// The context points into the record vector, so a copied statement would still refer to the first
// one's buffer. The destructor gives back the compiled edit list, if one was made, with the
// capacity the context holds for it.
struct bench_statement {
    std::vector<char> record = std::vector<char>(4096);
    io_context ctx{};
    bench_statement() {
        ctx.record = record.data();
        ctx.capacity = static_cast<int64_t>(record.size());
        ctx.overflow_cb = no_room;
        ctx.record_cb = restart_record;
        ctx.cond_flags = KORVO_COND_ERR;
        ctx.tidemark = -1;
        ctx.advance = 1;
    }
    ~bench_statement() {
        if (ctx.compiled_buf != nullptr) __TAVf2003_oDeAlloc(ctx.compiled_buf, ctx.compiled_cap);
    }
};

void walk(benchmark::State &state, bool edit_list) {
    bench_statement s;
    io_context &ctx = s.ctx;
    const int32_t rc = edit_list ? __TAVf2003_establish_format_internal(&ctx, format, sizeof format - 1, 2)
                                 : __TAVf2003_establish_format(&ctx, format, sizeof format - 1, 2);
    if (rc != 0) state.SkipWithError("format not established");
    for (auto _ : state) {
        // One item: make a data edit current (reverting at the end), then advance.
        const uint32_t cls = edit_list ? __TAVf2003_edit_table[static_cast<uint8_t>(ctx.edit_code)] : 0;
        int32_t r = 0;
        // Some current edits force a move to the next one; for the others the maybe call decides.
        // The text form recognises the first kind by character, the edit list by its class in the
        // table.
        if (edit_list ? cls == 26 : (ctx.edit_code == ')' || ctx.edit_code == ':'))
            r = edit_list ? __TAVf2003_definitely_next_iedit(&ctx, 2)
                          : __TAVf2003_definitely_next_edit(&ctx, 2);
        if (r == 0)
            r = edit_list ? __TAVf2003_maybe_next_iedit(&ctx, 2) : __TAVf2003_maybe_next_edit(&ctx, 2);
        if (r != 0) state.SkipWithError("walk failed");
        // Falls back to 0 once past 2048, so position edits such as 2X cannot creep to the end of
        // the 4096-byte record.
        ctx.pos = ctx.pos > 2048 ? 0 : ctx.pos;
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_NextEdit_Text(benchmark::State &state) { walk(state, false); }
void BM_NextEdit_EditList(benchmark::State &state) { walk(state, true); }

void establish(benchmark::State &state, bool edit_list) {
    for (auto _ : state) {
        // A fresh statement each time keeps a compiled buffer from being reused. Its construction
        // and release are timed in both variants alike.
        bench_statement s;
        const int32_t rc = edit_list
                               ? __TAVf2003_establish_format_internal(&s.ctx, format, sizeof format - 1, 2)
                               : __TAVf2003_establish_format(&s.ctx, format, sizeof format - 1, 2);
        if (rc != 0) state.SkipWithError("format not established");
        benchmark::DoNotOptimize(s.ctx.format_pos);
    }
}

void BM_Establish_Text(benchmark::State &state) { establish(state, false); }
void BM_Establish_Compiled(benchmark::State &state) { establish(state, true); }

}  // namespace

BENCHMARK(BM_NextEdit_Text);
BENCHMARK(BM_NextEdit_EditList);
BENCHMARK(BM_Establish_Text);
BENCHMARK(BM_Establish_Compiled);
BENCHMARK_MAIN();
