// Pseudo unit numbers of child data transfers on internal files: a slot of
// the table holds the descriptor while the child statement runs.
#include "io/units.h"
#include "korvo/diag.h"
#include "korvo/io.h"

using namespace korvo::io;

extern "C" {

int32_t __TAVf2003_child_ifile(ifile_desc *ifile) {
    for (int32_t i = 0; i < kChildUnits; ++i) {
        if (child_ifiles[i] != nullptr) continue;
        child_ifiles[i] = ifile;
        return kChildUnitFirst + i;
    }
    __TAVf2003_crash("Too many internal file child data transfer statements");
}

void __TAVf2003_end_child_ifile(int32_t unit, ifile_desc *ifile) {
    if (!is_child_unit(unit)) __TAVf2003_crash("Impossible child ifile unit");
    ifile_desc *&slot = child_ifiles[unit - kChildUnitFirst];
    if (slot != ifile) __TAVf2003_crash("Child ifile unit table corrupted");
    slot = nullptr;
}

ifile_desc *__TAVf2003_get_ifile(int64_t unit) {
    return is_child_unit(unit) ? child_ifiles[unit - kChildUnitFirst] : nullptr;
}

}  // extern "C"
