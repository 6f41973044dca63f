// The data edit an item meets, as the item entry points of output and input
// tell it: from the letters of a text format or the code of an edit list.
#ifndef KORVO_FORMAT_DATA_EDIT_H
#define KORVO_FORMAT_DATA_EDIT_H

#include <cstdint>

#include "format/edit_table.h"
#include "korvo/records.h"

namespace korvo::format {

enum class data_edit : uint8_t { I, G, Z, O, B, L, A, F, E, D, EN, ES, other };

// The current data edit of the context; DT and the edits that are not data
// edits are `other`.
inline data_edit current_data_edit(const io_context *ctx, bool edit_list) {
    if (edit_list) {
        switch (edit_class(static_cast<uint8_t>(ctx->edit_code))) {
            case code::I:
                return data_edit::I;
            case code::G:
                return data_edit::G;
            case code::Z:
                return data_edit::Z;
            case code::O:
                return data_edit::O;
            case code::B:
                return data_edit::B;
            case code::L:
                return data_edit::L;
            case code::A:
                return data_edit::A;
            case code::F:
                return data_edit::F;
            case code::E:
                return data_edit::E;
            case code::D:
                return data_edit::D;
            case code::EN:
                return data_edit::EN;
            case code::ES:
                return data_edit::ES;
            default:
                return data_edit::other;
        }
    }
    switch (ctx->edit_code) {
        case 'I':
            return data_edit::I;
        case 'G':
            return data_edit::G;
        case 'Z':
            return data_edit::Z;
        case 'O':
            return data_edit::O;
        case 'B':
            return data_edit::B;
        case 'L':
            return data_edit::L;
        case 'A':
            return data_edit::A;
        case 'F':
            return data_edit::F;
        case 'E':
            return ctx->edit_code2 == 'N' ? data_edit::EN : ctx->edit_code2 == 'S' ? data_edit::ES : data_edit::E;
        case 'D':
            return ctx->edit_code2 == 'T' ? data_edit::other : data_edit::D;
        default:
            return data_edit::other;
    }
}

}  // namespace korvo::format

#endif  // KORVO_FORMAT_DATA_EDIT_H
