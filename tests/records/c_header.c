/* The public header compiles as C and its layout checks hold there too. */
#include "korvo.h"

int main(void) { return sizeof(io_context) == 864 && sizeof(unit_record) == 144 ? 0 : 1; }
