/* A small client of the library: writes formatted records into character
 * variables as compiled code does for an internal WRITE, reports a run-time
 * error in English and in Japanese, writes a message into a character
 * variable as IOMSG= would, and allocates a block in each of the three
 * allocation categories. */
#include <stdio.h>
#include <string.h>

#include "korvo.h"

enum { msg_undefined_pointer = 49, msg_end_of_file = 320 };
enum { default_character = 10, output = 2 };

static const char item_format[] = "(1X,'n=',I6.3,2X,L2,1X,B8.8,':',Z4,SP,I4)";

/* WRITE (line, item_format) 42, .TRUE., 5, 255, 7 */
static void write_scalar(void) {
    char line[40];
    io_context ctx = {0};
    ifile_desc file;
    __TAVf2003_scalar_ifilex(&file, line, sizeof line, default_character);
    __TAVf2003_write_ifile_line("demo.f90", 3, &ctx, &file, NULL, 0, 0);
    __TAVf2003_establish_format(&ctx, item_format, sizeof item_format - 1, output);
    __TAVf2003_fmt_write_i(&ctx, 42);
    __TAVf2003_fmt_write_l(&ctx, 1);
    __TAVf2003_fmt_write_i(&ctx, 5);
    __TAVf2003_fmt_write_i(&ctx, 255);
    __TAVf2003_fmt_write_i(&ctx, 7);
    __TAVf2003_end_write_ifile(&ctx);
    printf("%s -> \"%.*s\"\n", item_format, (int)sizeof line, line);
}

/* CHARACTER(6) :: rows(3);  WRITE (rows, '(I3,"|")') 1, 22, 333: format
 * reversion starts each further record. */
static void write_array(void) {
    static const char row_format[] = "(I3,'|')";
    char rows[3][6];
    const int64_t descriptor[] = {(int64_t)(intptr_t)rows, 6, 0, 3, 6, 0};
    /* The descriptor and its one dimension entry, in storage aligned for it. */
    union {
        ifile_desc fixed;
        unsigned char room[sizeof(ifile_desc) + sizeof(ifile_dim)];
    } file;
    io_context ctx = {0};
    __TAVf2003_array_ifilex(&file.fixed, 1, descriptor, default_character);
    __TAVf2003_write_ifile_line("demo.f90", 4, &ctx, &file.fixed, NULL, 0, 0);
    __TAVf2003_establish_format(&ctx, row_format, sizeof row_format - 1, output);
    const int32_t values[] = {1, 22, 333};
    for (int i = 0; i < 3; ++i) __TAVf2003_fmt_write_i(&ctx, values[i]);
    __TAVf2003_end_write_ifile(&ctx);
    for (int i = 0; i < 3; ++i) printf("rows(%d) = \"%.6s\"\n", i + 1, rows[i]);
}

int main(void) {
    write_scalar();
    write_array();

    /* No I/O statement has run, so reports go to standard error. */
    fflush(stdout);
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
