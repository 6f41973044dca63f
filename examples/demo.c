/* A small client of the library: allocates working memory through the
 * exported allocation entry points. */
#include <stdio.h>
#include <string.h>

#include "korvo.h"

int main(void) {
    char *block = __TAVf2003_oAlloc(64);
    if (block == NULL) return 1;
    strcpy(block, "korvo is linked");
    puts(block);
    __TAVf2003_oDeAlloc(block, 64);
    return 0;
}
