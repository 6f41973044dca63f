// The conversions round in their own way whatever floating-point rounding
// mode the calling program has set (a Fortran program may change it with
// IEEE_SET_ROUNDING_MODE): their few hardware floating-point steps run
// under round-to-nearest, and the caller's mode comes back on return.
#ifndef KORVO_DECIMAL_NEAREST_ROUNDING_H
#define KORVO_DECIMAL_NEAREST_ROUNDING_H

#include <cfenv>

namespace korvo::decimal {

class nearest_rounding {
  public:
    nearest_rounding() : saved_(std::fegetround()) {
        if (saved_ != FE_TONEAREST) std::fesetround(FE_TONEAREST);
    }
    ~nearest_rounding() {
        if (saved_ != FE_TONEAREST) std::fesetround(saved_);
    }
    nearest_rounding(const nearest_rounding &) = delete;
    nearest_rounding &operator=(const nearest_rounding &) = delete;

  private:
    int saved_;
};

}  // namespace korvo::decimal

#endif  // KORVO_DECIMAL_NEAREST_ROUNDING_H
