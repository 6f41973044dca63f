// Repeated groups that hold no data edit, for both walks.
//
// A group whose pass carries out only position and mode edits (and such
// groups inside it) does the same to the position on every pass, so its
// remaining passes need not be walked one by one: a pass of X and TR only
// moves right by the same distance each time, and a pass that leaves the
// position where it found it leaves it there ever after.  Without this a
// format such as (2147483647(2147483647(X)),I1) would walk 2^62 edits.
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
    // A group opened at depth d (0-based) with the position at its start.
    void opened(int d, int64_t pos) {
        start_[d] = pos;
        kind_[d] = LINEAR;
        if (d < lowest_) lowest_ = d;
    }
    // A position edit inside the open groups: X and TR move by a constant,
    // T and TL do not.
    void moved(const io_context *ctx, bool constant_distance) {
        if (constant_distance) return;
        for (int d = lowest_; d < ctx->depth; ++d)
            if (kind_[d] == LINEAR) kind_[d] = FIXED_POINT_ONLY;
    }
    // A string, slash or $ inside the open groups: their passes are not pure.
    void wrote(const io_context *ctx) {
        for (int d = lowest_; d < ctx->depth; ++d) kind_[d] = NOT_PURE;
    }
    // At the end of a pass of the group at depth d with `remaining` passes
    // to go: true when they have been accounted for (the position moved as
    // they would move it), so that the group is finished now.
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
        start_[d] = ctx->pos;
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
    uint8_t kind_[KORVO_MAX_GROUP_DEPTH];
};

}  // namespace korvo::format

#endif  // KORVO_FORMAT_WALK_GROUPS_H
