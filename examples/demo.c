/* A small client of the library: reports a run-time error in English and in
 * Japanese, writes a message into a character variable as IOMSG= would, and
 * allocates working memory through the exported allocation entry points. */
#include <stdio.h>
#include <string.h>

#include "korvo.h"

enum { msg_undefined_pointer = 49, msg_end_of_file = 320 };

int main(void) {
    /* No I/O statement has run, so reports go to standard error. */
    __TAVf2003_rterr1("demo.f90", 12, msg_undefined_pointer);
    __TAVf2003_rt_set_language(1);
    __TAVf2003_rterr1("demo.f90", 12, msg_undefined_pointer);
    __TAVf2003_rt_set_language(0);

    /* A character variable of 30 characters: the text, then blanks. */
    char iomsg[30];
    __TAVf2003_rtstring(iomsg, sizeof iomsg, msg_end_of_file, 5);
    printf("IOMSG=\"%.*s\"\n", (int)sizeof iomsg, iomsg);

    char *block = __TAVf2003_oAlloc(64);
    if (block == NULL) return 1;
    strcpy(block, "ordinary block of 64 bytes");
    puts(block);
    __TAVf2003_oDeAlloc(block, 64);
    return 0;
}
