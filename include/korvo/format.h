#ifndef KORVO_FORMAT_H
#define KORVO_FORMAT_H

#include "korvo/records.h"

KORVO_EXTERN_C_BEGIN

KORVO_EXTERN_C_END

#endif /* KORVO_FORMAT_H */
