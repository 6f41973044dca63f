#ifndef KORVO_DECIMAL_H
#define KORVO_DECIMAL_H

#include "korvo/records.h"

KORVO_EXTERN_C_BEGIN

KORVO_EXTERN_C_END

#endif /* KORVO_DECIMAL_H */
