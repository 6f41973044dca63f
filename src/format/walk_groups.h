// Repeated groups that hold no data edit, for both walks.
//
// A group whose pass carries out only position and mode edits (and such
// groups inside it) does the same to the position on every pass, so its
// remaining passes need not be walked one by one: a pass of X, TR and TL
// moves by the same distance each time for as long as no TL of it stops at
// the left tab limit, and a pass that leaves the position where it found it
// leaves it there ever after.  Without this a format such as
// (2147483647(2147483647(X)),I1) would walk 2^62 edits, and one that moves
// back from there by TL as many again.
//
// Only groups opened during the current walk are followed (a walk that
// stops at a data edit ends every pass it is in); they are nested, so the
// followed ones are the open depths from `lowest_` up.
#ifndef KORVO_FORMAT_WALK_GROUPS_H
#define KORVO_FORMAT_WALK_GROUPS_H

#include <cstdint>

#include "korvo/records.h"

namespace korvo::format {

class group_passes {
  public:
    enum class move : uint8_t { right, left, absolute };

    // A group opened at depth d (0-based) with the position at its start.
    void opened(int d, int64_t pos) {
        start_[d] = low_[d] = pos;
        kind_[d] = LINEAR;
        if (d < lowest_) lowest_ = d;
    }
    // A position edit inside the open groups, before it moves by n: X and TR
    // move by a constant, TL too unless it stops at the left tab limit, T
    // does not.
    void moved(const io_context *ctx, move how, int64_t n) {
        if (how == move::right) return;
        const int64_t target = how == move::left ? ctx->pos - n : 0;
        const bool constant = how == move::left && target >= static_cast<int64_t>(ctx->left_limit);
        for (int d = lowest_; d < ctx->depth; ++d)
            if (!constant && kind_[d] == LINEAR)
                kind_[d] = FIXED_POINT_ONLY;
            else if (constant && target < low_[d])
                low_[d] = target;
    }
    // A string, slash or $ inside the open groups: their passes are not pure.
    void wrote(const io_context *ctx) {
        for (int d = lowest_; d < ctx->depth; ++d) kind_[d] = NOT_PURE;
    }
    // At the end of a pass of the group at depth d with `remaining` passes
    // to go: true when they have been accounted for (the position moved as
    // they would move it), so that the group is finished now.  A leftward
    // pass accounts for the passes that stay clear of the left tab limit,
    // taking them off the group's count, and leaves the rest to be walked.
    bool skip_passes(io_context *ctx, int d, int64_t remaining) {
        if (d < lowest_ || kind_[d] == NOT_PURE) return false;
        const int64_t distance = ctx->pos - start_[d];
        if (distance == 0) return true;
        if (kind_[d] == LINEAR && distance > 0) {
            int64_t moved = 0;
            if (__builtin_mul_overflow(distance, remaining, &moved) || moved > kPositionCap - ctx->pos)
                ctx->pos = kPositionCap;
            else
                ctx->pos += moved;
            return true;
        }
        if (kind_[d] == LINEAR) {
            // Each pass dips to `excursion` below its start; a pass from p
            // repeats this one while p + excursion stays at the limit or right
            // of it.
            const int64_t excursion = low_[d] - start_[d];
            const __int128 room = static_cast<__int128>(ctx->pos) + excursion - ctx->left_limit;
            if (room >= 0) {
                const __int128 clear = room / -distance + 1;
                const int64_t k = clear >= remaining ? remaining : static_cast<int64_t>(clear);
                const int64_t last_low = ctx->pos + (k - 1) * distance + excursion;
                ctx->pos += k * distance;
                for (int outer = lowest_; outer < d; ++outer)
                    if (last_low < low_[outer]) low_[outer] = last_low;
                if (k == remaining) return true;
                ctx->group_count[d] -= static_cast<int32_t>(k);
            }
        }
        start_[d] = low_[d] = ctx->pos;
        return false;
    }
    // The group at depth d is finished: what it did counts for the group
    // around it.
    void closed(int d) {
        if (d < lowest_ || d == 0 || d - 1 < lowest_) return;
        if (kind_[d] > kind_[d - 1]) kind_[d - 1] = kind_[d];
    }

    // Positions beyond this are never reached by skipping passes; a record
    // cannot hold them, so the next transfer raises the overflow condition.
    static constexpr int64_t kPositionCap = INT64_MAX / 4;

  private:
    enum : uint8_t { LINEAR, FIXED_POINT_ONLY, NOT_PURE };
    int lowest_ = KORVO_MAX_GROUP_DEPTH;
    int64_t start_[KORVO_MAX_GROUP_DEPTH];
    int64_t low_[KORVO_MAX_GROUP_DEPTH];  // the lowest position of the pass so far
    uint8_t kind_[KORVO_MAX_GROUP_DEPTH];
};

}  // namespace korvo::format

#endif  // KORVO_FORMAT_WALK_GROUPS_H
