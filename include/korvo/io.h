#ifndef KORVO_IO_H
#define KORVO_IO_H

#include "korvo/records.h"

KORVO_EXTERN_C_BEGIN


KORVO_EXTERN_C_END

#endif /* KORVO_IO_H */
