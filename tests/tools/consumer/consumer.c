/* WRITE (line, '(I4,1X,L1)') 2026, .TRUE. against an installed library. */
#include <stdio.h>
#include <string.h>

#include <korvo.h>

int main(void) {
    static const char fmt[] = "(I4,1X,L1)";
    char line[6];
    ifile_desc file;
    io_context ctx;
    memset(&ctx, 0, sizeof ctx);
    __TAVf2003_scalar_ifilex(&file, line, sizeof line, 10);
    __TAVf2003_write_ifile_line("consumer.c", 1, &ctx, &file, NULL, 0, 0);
    __TAVf2003_establish_format(&ctx, fmt, sizeof fmt - 1, 2);
    __TAVf2003_fmt_write_i(&ctx, 2026);
    __TAVf2003_fmt_write_l(&ctx, 1);
    __TAVf2003_end_write_ifile(&ctx);
    printf("%.6s\n", line);
    return 0;
}
