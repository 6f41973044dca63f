/* A small client of the library: reports a run-time error in English and in
 * Japanese, writes a message into a character variable as IOMSG= would, and
 * allocates a block in each of the three allocation categories. */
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

    /* One block from each category; the page colour tells them apart. */
    static const char *const names[] = {"", "ordinary", "allocatable", "pointer"};
    char *ordinary = __TAVf2003_oAlloc(64);
    char *allocatable = __TAVf2003_aAlloc(5000);
    char *pointer = __TAVf2003_pAlloc(300000);
    if (ordinary == NULL || allocatable == NULL || pointer == NULL) return 1;
    char *blocks[] = {ordinary, allocatable, pointer};
    const int64_t sizes[] = {64, 5000, 300000};
    for (int i = 0; i < 3; ++i) {
        memset(blocks[i], 'x', (size_t)sizes[i]);
        int colour = __TAVf2003_pagecolour(blocks[i], sizes[i]);
        printf("%6lld bytes at %p: colour %d (%s)\n", (long long)sizes[i], (void *)blocks[i], colour,
               colour >= 1 && colour <= 3 ? names[colour] : "?");
    }
    __TAVf2003_oDeAlloc(ordinary, 64);
    __TAVf2003_aDeAlloc(allocatable, 5000);
    int32_t stat = 0;
    __TAVf2003_pDeAlloc(pointer, 300000, &stat);
    printf("pointer release stat=%d\n", stat);
    return 0;
}
