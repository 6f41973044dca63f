/*
 * korvo: runtime support for compiled Fortran programs.
 *
 * The public interface of libkorvo_x86_64.so.2: the records that cross the
 * boundary and every exported function and variable.  Usable from C and C++.
 */
#ifndef KORVO_H
#define KORVO_H

#include "korvo/records.h"
#include "korvo/alloc.h"
#include "korvo/diag.h"
#include "korvo/conditions.h"
#include "korvo/decimal.h"
#include "korvo/format.h"
#include "korvo/io.h"

#endif /* KORVO_H */
