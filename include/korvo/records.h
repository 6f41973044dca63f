/*
 * Records that cross the library boundary.  Every one of them is laid out
 * byte for byte as compiled code and the host-call peer expect it (x86-64,
 * little-endian, natural alignment); the offsets are checked below so that
 * an edit that moves a field fails to compile.
 */
#ifndef KORVO_RECORDS_H
#define KORVO_RECORDS_H

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#ifdef __cplusplus
/* C++ spells the keyword static_assert and C11 spells it _Static_assert. Going through one macro
   lets the same checks run whichever language includes the header. */
#define KORVO_STATIC_ASSERT(cond, msg) static_assert(cond, msg)
#define KORVO_EXTERN_C_BEGIN extern "C" {
#define KORVO_EXTERN_C_END }
#else
#define KORVO_STATIC_ASSERT(cond, msg) _Static_assert(cond, msg)
#define KORVO_EXTERN_C_BEGIN
#define KORVO_EXTERN_C_END
#endif

/* Marks a name that leaves the shared object. */
#define KORVO_API __attribute__((visibility("default")))

/* The # operators turn the arguments into the failure text, so KORVO_CHECK_OFFSET(io_context, pos,
   96) fails with "io_context.pos is at byte 96". The text states the offset that is required, not
   the one the compiler found. */
#define KORVO_CHECK_OFFSET(type, field, off) \
    KORVO_STATIC_ASSERT(offsetof(type, field) == (off), #type "." #field " is at byte " #off)
/* Checks the total size, tail padding included, which the offset checks can't see. A field added
   at the end moves no other field, so this is the check that catches it, unless the new field fits
   inside the tail padding. */
#define KORVO_CHECK_SIZE(type, size) \
    KORVO_STATIC_ASSERT(sizeof(type) == (size), #type " is " #size " bytes")

/* Gives C linkage to what is declared up to KORVO_EXTERN_C_END, including the function pointer
   types in the records, so C++ and C translation units agree on how the callbacks are called. */
KORVO_EXTERN_C_BEGIN

struct io_context;
/* Declared ahead because io_context holds pointers to this record and to ifile_desc, while both of
   those point back to an io_context. A pointer needs only the name, so the cycle resolves without
   ordering the definitions. */
struct unit_record;
struct ifile_desc;

/* Record and overflow routines of an I/O context: 0 or a condition code. */
typedef int32_t (*ioctx_callback)(struct io_context *ctx);

/* ------------------------------------------------------------------------
 * I/O context: one formatted data-transfer statement (864 bytes).
 * Reserved bytes are carried unchanged; callers keep them zero.
 * ------------------------------------------------------------------------ */
#define KORVO_MAX_GROUP_DEPTH 39

/* cond_flags */
#define KORVO_COND_END 0x1u /* END= */
/* Each condition is a separate bit, so a statement with both END= and ERR= carries 0x1 | 0x4 = 0x5
   in cond_flags. Test with a mask, not with equality. */
#define KORVO_COND_EOR 0x2u /* EOR= */
#define KORVO_COND_ERR 0x4u /* ERR= or IOSTAT= */

/* state */
#define KORVO_STATE_SEQ_READ 0x01u
/* One bit for each subject, combined in the 32-bit state field. A new bit must stay clear of the
   values up to 0x40 that are already taken. */
#define KORVO_STATE_BLANK_EDIT 0x02u
#define KORVO_STATE_DECIMAL_EDIT 0x04u
#define KORVO_STATE_ROUND_EDIT 0x08u
#define KORVO_STATE_SIGN_EDIT 0x10u
#define KORVO_STATE_ASYNC 0x20u
#define KORVO_STATE_FORMAT 0x40u

/* The transfer-kind state area: bytes 176 to 751.  A child transfer copies
 * KORVO_IOCTX_STATE_COPY bytes of it from its parent; DELIM= lives at
 * KORVO_IOCTX_DELIM_OFFSET inside it (list-directed and namelist state). */
#define KORVO_IOCTX_STATE_OFFSET 176
/* 176 + 576 = 752, the offset of source_file. The copy therefore runs from pad through reserved744
   and stops just before the source position, which stays the child's own. A field that has to be
   inherited belongs inside this range, and one that must stay private belongs outside it. */
#define KORVO_IOCTX_STATE_COPY 576
/* Counted from the start of the context, not from byte 176. Byte 264 is 52 bytes into group_count,
   which makes it element 13, so list-directed or namelist state and deep format nesting can't both
   be held in one context at the same time. */
#define KORVO_IOCTX_DELIM_OFFSET 264

/* Wherever natural alignment would leave a gap, a reserved member names it, so members cover all
   864 bytes and none is anonymous padding. Widening a field has to be paid for out of the reserved
   bytes next to it; otherwise the fields behind it move and the checks below fail. */
typedef struct io_context {
    struct unit_record *unit;       /*   0 */
    struct ifile_desc *ifile;       /*   8 */
    uint32_t cond_flags;            /*  16 */
    /* cond_flags ends at byte 20 and the pointer after it needs a multiple of 8. The gap would
       exist anyway; naming it lets code set and carry it like any other member. */
    uint32_t reserved20;            /*  20 */
    char *iomsg;                    /*  24 */
    int64_t iomsg_len;              /*  32 */
    char *record;                   /*  40 */
    ioctx_callback overflow_cb;     /*  48 */
    ioctx_callback record_cb;       /*  56 */
    int64_t size_base;              /*  64 */
    int64_t *size_var;              /*  72 */
    uint64_t reserved80[2];         /*  80 */
    int64_t pos;                    /*  96 */
    int64_t capacity;               /* 104 */
    int64_t record_end;             /* 112 */
    int32_t advance;                /* 120 */
    uint32_t state;                 /* 124 */
    int64_t tidemark;               /* 128 */
    int32_t format_aux;             /* 136 */
    int32_t blank;                  /* 140 */
    int32_t round;                  /* 144 */
    int32_t sign;                   /* 148 */
    int32_t encoding;               /* 152 */
    char decimal;                   /* 156 */
    char separator;                 /* 157 */
    /* The two characters end at byte 158, and the next 32-bit field has to start at 160. */
    uint8_t reserved158[2];         /* 158 */
    int32_t value_separator;        /* 160 */
    /* Fills 164 to 175 so that pad starts exactly at KORVO_IOCTX_STATE_OFFSET. */
    uint8_t reserved164[12];        /* 164 */
    /* First field of the area a child transfer copies. The modes above it, such as blank, round,
       sign and decimal, lie outside that copy and need separate handling if a child is to share
       them. */
    int32_t pad;                    /* 176 */
    char edit_code;                 /* 180 */
    char edit_code2;                /* 181 */
    uint8_t reserved182[2];         /* 182 */
    int32_t w;                      /* 184 */
    int32_t d;                      /* 188 */
    int32_t e;                      /* 192 */
    int32_t k;                      /* 196 */
    int32_t m;                      /* 200 */
    int32_t signed_value;           /* 204 */
    uint32_t reserved208;           /* 208 */
    /* 39 counts of 4 bytes run from 212 to 368. In list-directed and namelist transfers these
       bytes have another meaning, so the counts are valid only while a format is being processed. */
    int32_t group_count[KORVO_MAX_GROUP_DEPTH];      /* 212 */
    uint64_t reserved368;                            /* 368 */
    /* Has the same length as group_count, so one nesting level can index both arrays. 39 pointers
       of 8 bytes end at 376 + 312 = 688. Changing KORVO_MAX_GROUP_DEPTH resizes both arrays and
       shifts everything behind them. */
    const char *group_start[KORVO_MAX_GROUP_DEPTH];  /* 376 */
    const char *revert_pos;         /* 688 */
    const char *format_end;         /* 696 */
    const char *format_pos;         /* 704 */
    int32_t revert_count;           /* 712 */
    int32_t revert_depth;           /* 716 */
    int32_t depth;                  /* 720 */
    int32_t repeating;              /* 724 */
    int32_t repeat;                 /* 728 */
    int32_t data_seen;              /* 732 */
    int32_t left_limit;             /* 736 */
    int32_t field_status;           /* 740 */
    /* Last member inside the copied area: 744 + 8 = 752. */
    uint64_t reserved744;           /* 744 */
    /* First member past the copied area, so a child statement keeps the file and line it was given
       itself. */
    const char *source_file;        /* 752 */
    int32_t source_line;            /* 760 */
    uint32_t reserved764;           /* 764 */
    uint64_t stmt_aux;              /* 768 */
    uint64_t reserved776[4];        /* 776 */
    int32_t compiled;               /* 808 */
    uint32_t reserved812;           /* 812 */
    char *compiled_buf;             /* 816 */
    int64_t compiled_len;           /* 824 */
    int64_t compiled_cap;           /* 832 */
    uint64_t reserved840;           /* 840 */
    const char *compiled_base;      /* 848 */
    /* Ends the record at 856 + 8 = 864, which is a multiple of 8, so the compiler adds no tail
       padding. */
    uint64_t reserved856;           /* 856 */
} io_context;

KORVO_CHECK_SIZE(io_context, 864);
KORVO_CHECK_OFFSET(io_context, unit, 0);
KORVO_CHECK_OFFSET(io_context, ifile, 8);
KORVO_CHECK_OFFSET(io_context, cond_flags, 16);
KORVO_CHECK_OFFSET(io_context, reserved20, 20);
KORVO_CHECK_OFFSET(io_context, iomsg, 24);
KORVO_CHECK_OFFSET(io_context, iomsg_len, 32);
KORVO_CHECK_OFFSET(io_context, record, 40);
KORVO_CHECK_OFFSET(io_context, overflow_cb, 48);
KORVO_CHECK_OFFSET(io_context, record_cb, 56);
KORVO_CHECK_OFFSET(io_context, size_base, 64);
KORVO_CHECK_OFFSET(io_context, size_var, 72);
KORVO_CHECK_OFFSET(io_context, reserved80, 80);
KORVO_CHECK_OFFSET(io_context, pos, 96);
KORVO_CHECK_OFFSET(io_context, capacity, 104);
KORVO_CHECK_OFFSET(io_context, record_end, 112);
KORVO_CHECK_OFFSET(io_context, advance, 120);
KORVO_CHECK_OFFSET(io_context, state, 124);
KORVO_CHECK_OFFSET(io_context, tidemark, 128);
KORVO_CHECK_OFFSET(io_context, format_aux, 136);
KORVO_CHECK_OFFSET(io_context, blank, 140);
KORVO_CHECK_OFFSET(io_context, round, 144);
KORVO_CHECK_OFFSET(io_context, sign, 148);
KORVO_CHECK_OFFSET(io_context, encoding, 152);
KORVO_CHECK_OFFSET(io_context, decimal, 156);
KORVO_CHECK_OFFSET(io_context, separator, 157);
KORVO_CHECK_OFFSET(io_context, reserved158, 158);
KORVO_CHECK_OFFSET(io_context, value_separator, 160);
KORVO_CHECK_OFFSET(io_context, reserved164, 164);
KORVO_CHECK_OFFSET(io_context, pad, 176);
KORVO_CHECK_OFFSET(io_context, edit_code, 180);
KORVO_CHECK_OFFSET(io_context, edit_code2, 181);
KORVO_CHECK_OFFSET(io_context, reserved182, 182);
KORVO_CHECK_OFFSET(io_context, w, 184);
KORVO_CHECK_OFFSET(io_context, d, 188);
KORVO_CHECK_OFFSET(io_context, e, 192);
KORVO_CHECK_OFFSET(io_context, k, 196);
KORVO_CHECK_OFFSET(io_context, m, 200);
KORVO_CHECK_OFFSET(io_context, signed_value, 204);
KORVO_CHECK_OFFSET(io_context, reserved208, 208);
KORVO_CHECK_OFFSET(io_context, group_count, 212);
KORVO_CHECK_OFFSET(io_context, reserved368, 368);
KORVO_CHECK_OFFSET(io_context, group_start, 376);
KORVO_CHECK_OFFSET(io_context, revert_pos, 688);
KORVO_CHECK_OFFSET(io_context, format_end, 696);
KORVO_CHECK_OFFSET(io_context, format_pos, 704);
KORVO_CHECK_OFFSET(io_context, revert_count, 712);
KORVO_CHECK_OFFSET(io_context, revert_depth, 716);
KORVO_CHECK_OFFSET(io_context, depth, 720);
KORVO_CHECK_OFFSET(io_context, repeating, 724);
KORVO_CHECK_OFFSET(io_context, repeat, 728);
KORVO_CHECK_OFFSET(io_context, data_seen, 732);
KORVO_CHECK_OFFSET(io_context, left_limit, 736);
KORVO_CHECK_OFFSET(io_context, field_status, 740);
KORVO_CHECK_OFFSET(io_context, reserved744, 744);
KORVO_CHECK_OFFSET(io_context, source_file, 752);
KORVO_CHECK_OFFSET(io_context, source_line, 760);
KORVO_CHECK_OFFSET(io_context, reserved764, 764);
KORVO_CHECK_OFFSET(io_context, stmt_aux, 768);
KORVO_CHECK_OFFSET(io_context, reserved776, 776);
KORVO_CHECK_OFFSET(io_context, compiled, 808);
KORVO_CHECK_OFFSET(io_context, reserved812, 812);
KORVO_CHECK_OFFSET(io_context, compiled_buf, 816);
KORVO_CHECK_OFFSET(io_context, compiled_len, 824);
KORVO_CHECK_OFFSET(io_context, compiled_cap, 832);
KORVO_CHECK_OFFSET(io_context, reserved840, 840);
KORVO_CHECK_OFFSET(io_context, compiled_base, 848);
KORVO_CHECK_OFFSET(io_context, reserved856, 856);
/* Both ends are tested: 264 is not below 212, and 264 + 4 = 268 is not above 368. With a depth of
   13 the array would end at 264 and the code would fall outside it, so the depth can't drop below
   14 without moving the DELIM= word. */
KORVO_STATIC_ASSERT(KORVO_IOCTX_DELIM_OFFSET >= offsetof(io_context, group_count) &&
                        KORVO_IOCTX_DELIM_OFFSET + 4 <=
                            offsetof(io_context, group_count) + sizeof(int32_t) * KORVO_MAX_GROUP_DEPTH,
                    "DELIM= code lies inside group_count");

/* ------------------------------------------------------------------------
 * Unit record: the connection of one external unit.
 * ------------------------------------------------------------------------ */
/* flags */
#define KORVO_UNIT_ASYNC 0x01u
/* These bits share one uint8_t, so a value above 0x80 would be lost when stored. Bit 0x40 has no
   name here. */
#define KORVO_UNIT_PAD 0x02u
#define KORVO_UNIT_TRUNCATE 0x04u
#define KORVO_UNIT_PARTIAL 0x08u
#define KORVO_UNIT_CONNECTED_ONCE 0x10u
#define KORVO_UNIT_RECL_GIVEN 0x20u
#define KORVO_UNIT_EOF_RECORD 0x80u
/* flags2 */
#define KORVO_UNIT2_WRITE_ONLY 0x01u
/* Tested against flags2, not flags. The numbers repeat those of the first set, so a mask applied
   to the wrong byte compiles and silently reads another property: 0x02 is read-only here but PAD
   in flags. */
#define KORVO_UNIT2_READ_ONLY 0x02u
#define KORVO_UNIT2_BOM_CHECK 0x04u
#define KORVO_UNIT2_UTF8_BOM 0x08u

/* Members are ordered by width: 8-byte ones up to byte 80, then 4-byte ones up to 140, then the
   two flag bytes. That order leaves no holes between them; keep to it when the layout is changed
   together with its users. */
typedef struct unit_record {
    FILE *stream;                 /*   0 */
    char *buffer;                 /*   8 */
    char *name;                   /*  16 */
    uint32_t *wide_name;          /*  24 */
    int64_t recl;                 /*  32 */
    int64_t record_end;           /*  40 */
    int64_t record_pos;           /*  48 */
    int64_t pending_len;          /*  56 */
    struct io_context *parent_ctx;/*  64 */
    int64_t wide_name_len;        /*  72 */
    int32_t fd;                   /*  80 */
    int32_t convert;              /*  84 */
    int32_t busy;                 /*  88 */
    int32_t unit;                 /*  92 */
    int32_t access;               /*  96 */
    int32_t action;               /* 100 */
    int32_t position;             /* 104 */
    int32_t delim;                /* 108 */
    int32_t blank;                /* 112 */
    int32_t form;                 /* 116 */
    int32_t status;               /* 120 */
    int32_t decimal;              /* 124 */
    int32_t round;                /* 128 */
    int32_t sign;                 /* 132 */
    int32_t encoding;             /* 136 */
    uint8_t flags;                /* 140 */
    /* Last named byte, at 141. The record's 8-byte alignment rounds 142 up to 144, so two unnamed
       bytes follow and two single-byte fields could be added without changing the size. */
    uint8_t flags2;               /* 141 */
} unit_record;

KORVO_CHECK_SIZE(unit_record, 144);
KORVO_CHECK_OFFSET(unit_record, stream, 0);
KORVO_CHECK_OFFSET(unit_record, buffer, 8);
KORVO_CHECK_OFFSET(unit_record, name, 16);
KORVO_CHECK_OFFSET(unit_record, wide_name, 24);
KORVO_CHECK_OFFSET(unit_record, recl, 32);
KORVO_CHECK_OFFSET(unit_record, record_end, 40);
KORVO_CHECK_OFFSET(unit_record, record_pos, 48);
KORVO_CHECK_OFFSET(unit_record, pending_len, 56);
KORVO_CHECK_OFFSET(unit_record, parent_ctx, 64);
KORVO_CHECK_OFFSET(unit_record, wide_name_len, 72);
KORVO_CHECK_OFFSET(unit_record, fd, 80);
KORVO_CHECK_OFFSET(unit_record, convert, 84);
KORVO_CHECK_OFFSET(unit_record, busy, 88);
KORVO_CHECK_OFFSET(unit_record, unit, 92);
KORVO_CHECK_OFFSET(unit_record, access, 96);
KORVO_CHECK_OFFSET(unit_record, action, 100);
KORVO_CHECK_OFFSET(unit_record, position, 104);
KORVO_CHECK_OFFSET(unit_record, delim, 108);
KORVO_CHECK_OFFSET(unit_record, blank, 112);
KORVO_CHECK_OFFSET(unit_record, form, 116);
KORVO_CHECK_OFFSET(unit_record, status, 120);
KORVO_CHECK_OFFSET(unit_record, decimal, 124);
KORVO_CHECK_OFFSET(unit_record, round, 128);
KORVO_CHECK_OFFSET(unit_record, sign, 132);
KORVO_CHECK_OFFSET(unit_record, encoding, 136);
KORVO_CHECK_OFFSET(unit_record, flags, 140);
KORVO_CHECK_OFFSET(unit_record, flags2, 141);

/* ------------------------------------------------------------------------
 * Internal-file descriptor: fixed fields, then one entry per dimension.
 * ------------------------------------------------------------------------ */
typedef struct ifile_dim {
    int64_t extent; /* elements along the dimension */
    /* Measured in bytes, so stepping has to go through a char pointer. With stride -8, index 2
       lies 16 bytes below the first element of the dimension. */
    int64_t stride; /* bytes between successive elements, may be negative */
    int64_t index;  /* 0-based index of the current record */
} ifile_dim;

/* sizeof covers only the 32 fixed bytes, and the dimension entries have to be added by whoever
   provides the storage. Rank 2 takes 32 + 2 * 24 = 80 bytes, while rank 0 takes just 32. Assigning
   one descriptor to another copies the fixed part and leaves out dim. */
typedef struct ifile_desc {
    char *record_addr;             /*  0 */
    struct io_context *parent_ctx; /*  8 */
    int64_t record_len;            /* 16 */
    uint8_t cdtype;                /* 24 */
    int8_t rank;                   /* 25 */
    /* Brings the fixed part up to byte 32, so the 8-byte members of the first dimension entry are
       aligned. */
    uint8_t reserved26[6];         /* 26 */
    /* A flexible array member carries no bound of its own; rank is the limit for indexing it. It
       has to stay last. Standard C has it since C99, while in C++ it relies on a compiler
       extension. */
    ifile_dim dim[];               /* 32 */
} ifile_desc;

KORVO_CHECK_SIZE(ifile_dim, 24);
KORVO_CHECK_OFFSET(ifile_dim, extent, 0);
KORVO_CHECK_OFFSET(ifile_dim, stride, 8);
KORVO_CHECK_OFFSET(ifile_dim, index, 16);
KORVO_CHECK_SIZE(ifile_desc, 32);
KORVO_CHECK_OFFSET(ifile_desc, record_addr, 0);
KORVO_CHECK_OFFSET(ifile_desc, parent_ctx, 8);
KORVO_CHECK_OFFSET(ifile_desc, record_len, 16);
KORVO_CHECK_OFFSET(ifile_desc, cdtype, 24);
KORVO_CHECK_OFFSET(ifile_desc, rank, 25);
KORVO_CHECK_OFFSET(ifile_desc, dim, 32);

/* ------------------------------------------------------------------------
 * OPEN specifier block: 31 eight-byte words.
 * ------------------------------------------------------------------------ */
#define KORVO_OPEN_SPEC_VERSION 53
/* The values index both arrays of open_specs and are thus part of the binary layout. Inserting or
   reordering names would make existing callers' words mean other specifiers. OPEN_SPEC_COUNT must
   stay last, since it is the array length: 15 specifiers, 0 to 14. */
enum open_spec_index {
    OPEN_ACCESS = 0,
    OPEN_ACTION,
    OPEN_ASYNCHRONOUS,
    OPEN_BLANK,
    OPEN_CONVERT,
    OPEN_DECIMAL,
    OPEN_DELIM,
    OPEN_ENCODING,
    OPEN_FORM,
    OPEN_PAD,
    OPEN_POSITION,
    OPEN_ROUND,
    OPEN_SIGN,
    OPEN_STATUS,
    OPEN_DEFAULT_CONVERT,
    OPEN_SPEC_COUNT
};

/* One version word and two arrays of 15 make the 31 words. A specifier uses the same index in
   both: OPEN_FORM is 8, so its text pointer is at byte 8 + 64 = 72 and its length at 128 + 64 =
   192. One more specifier would push the length array to byte 136 and break the checks. */
typedef struct open_specs {
    int64_t version;                    /*   0: must be 53 */
    /* Test the pointer before using the matching length; null means the specifier was not given,
       which differs from a specifier given with length zero. */
    const char *value[OPEN_SPEC_COUNT]; /*   8: null when absent */
    int64_t length[OPEN_SPEC_COUNT];    /* 128: characters */
} open_specs;

KORVO_CHECK_SIZE(open_specs, 31 * 8);
KORVO_CHECK_OFFSET(open_specs, version, 0);
KORVO_CHECK_OFFSET(open_specs, value, 8);
KORVO_CHECK_OFFSET(open_specs, length, 128);

/* ------------------------------------------------------------------------
 * Exact arithmetic: extended reals, double-doubles, extended doubles.
 * ------------------------------------------------------------------------ */
#define FREAL_WORDS 34
#define FREAL_UNITS_WORD 17

/* A fixed-point number of 34 * 64 = 2176 bits. Bit 0 of word 17 weighs 2^(1088 - 1088) = 1, so
   words 0 to 16 hold the fraction and words 17 to 33 the integer part. Finite doubles fit exactly:
   the smallest subnormal, 2^-1074, is bit 14 of word 0, and 2^1023 is bit 63 of word 32. */
typedef struct freal {
    uint64_t word[FREAL_WORDS]; /*   0: bit i of word k weighs 2^(64k + i - 1088) */
    /* The words hold a magnitude, not two's complement, so negating a value changes only this
       field. */
    int32_t sign;               /* 272: +1, -1, or 0 */
    int32_t lowest;             /* 276 */
    int32_t highest;            /* 280 */
} freal;

/* The words take 272 bytes and the three integers end at 284; 8-byte alignment rounds that up to
   288. */
KORVO_CHECK_SIZE(freal, 288);
KORVO_CHECK_OFFSET(freal, word, 0);
KORVO_CHECK_OFFSET(freal, sign, 272);
KORVO_CHECK_OFFSET(freal, lowest, 276);
KORVO_CHECK_OFFSET(freal, highest, 280);

/* Compact form that leaves out the words below lowest. Word k of the full number is words[k -
   lowest]: with lowest 17 and highest 18, words[1] is word 18. Indexing words directly by k would
   run past its data. */
typedef struct packed_freal {
    int32_t sign;          /*  0 */
    int32_t lowest;        /*  4 */
    int32_t highest;       /*  8 */
    /* Preceded by four bytes of padding, since highest ends at 12 and the pointer needs a multiple
       of 8. */
    const uint64_t *words; /* 16: words[0] is the word at index lowest */
} packed_freal;

KORVO_CHECK_SIZE(packed_freal, 24);
KORVO_CHECK_OFFSET(packed_freal, sign, 0);
KORVO_CHECK_OFFSET(packed_freal, lowest, 4);
KORVO_CHECK_OFFSET(packed_freal, highest, 8);
KORVO_CHECK_OFFSET(packed_freal, words, 16);

/* A double-double: the value hi + lo. */
typedef struct dd {
    double hi;
    /* Carries what hi has no bits for. 1 + 2^-80 is kept as hi = 1 and lo = 2^-80; adding the two
       in double arithmetic gives 1 again and loses lo, so pass them on as a pair. */
    double lo;
} dd;

KORVO_CHECK_SIZE(dd, 16);
KORVO_CHECK_OFFSET(dd, hi, 0);
KORVO_CHECK_OFFSET(dd, lo, 8);

/* Extended double: significand * 2^exponent, normalised when bit 63 is set. */
typedef struct ext_double {
    /* Read as an integer, not as a fraction: a normalised 1.0 is 2^63 with exponent -63. Shifting
       it left by one bit must lower exponent by one to keep the value. */
    uint64_t significand; /* 0 */
    int32_t exponent;     /* 8 */
} ext_double;

KORVO_CHECK_SIZE(ext_double, 16);
KORVO_CHECK_OFFSET(ext_double, significand, 0);
KORVO_CHECK_OFFSET(ext_double, exponent, 8);

/* Operands of the current edit as the real formatters take them. */
typedef struct edit_operands {
    /* The four operands have the same types and order as w, d, e and k at bytes 184 to 199 of
       io_context. The m that follows them there is not part of this record. */
    int32_t w;
    int32_t d;
    int32_t e;
    int32_t k;
} edit_operands;

KORVO_CHECK_SIZE(edit_operands, 16);
KORVO_CHECK_OFFSET(edit_operands, w, 0);
KORVO_CHECK_OFFSET(edit_operands, d, 4);
KORVO_CHECK_OFFSET(edit_operands, e, 8);
KORVO_CHECK_OFFSET(edit_operands, k, 12);

/* Rounding, sign and decimal modes of one real conversion. */
typedef struct real_mode {
    uint32_t round;  /* 0 PROCESSOR_DEFINED, 1 UP, 2 DOWN, 3 ZERO, 4 NEAREST, 5 COMPATIBLE */
    uint32_t sign;   /* 0 PLUS, 1 SUPPRESS, 2 PROCESSOR_DEFINED */
    /* Only this byte of the last word is used; three bytes of padding follow it up to 12.
       Comparing two records with memcmp would compare that padding too. */
    char decimal;    /* '.' or ',' */
} real_mode;

KORVO_CHECK_SIZE(real_mode, 12);
KORVO_CHECK_OFFSET(real_mode, round, 0);
KORVO_CHECK_OFFSET(real_mode, sign, 4);
KORVO_CHECK_OFFSET(real_mode, decimal, 8);

/* Delivers a formatted field one character at a time. */
typedef struct char_sink {
    void *context;                                 /*  0: I/O context, stream, or null */
    /* Receives the sink itself, so an implementation reaches its destination through sink->context
       and can cast it to the type it was set up with. The function and the context therefore have
       to be set as a matching pair. */
    int32_t (*put)(struct char_sink *sink, char c); /*  8: 0 or a failure code */
    uint32_t status;                               /* 16 */
} char_sink;

KORVO_CHECK_SIZE(char_sink, 24);
KORVO_CHECK_OFFSET(char_sink, context, 0);
KORVO_CHECK_OFFSET(char_sink, put, 8);
KORVO_CHECK_OFFSET(char_sink, status, 16);

/* Where the decimal-to-binary conversion reads its characters from when it
 * is not given a string. */
typedef struct dd_reader {
    void *context;                                  /*  0 */
    /* The return value says only whether a character came. It is not the character, and a nonzero
       result must not be taken for one. */
    int32_t (*next)(struct dd_reader *reader);      /*  8: 0 when a character was delivered */
    uint64_t reserved16;                            /* 16 */
    int32_t remaining;                              /* 24 */
    int32_t digits;                                 /* 28 */
    int32_t scale;                                  /* 32 */
    int32_t blank_zero;                             /* 36 */
    int32_t result;                                 /* 40 */
    int32_t character;                              /* 44 */
    int32_t round;                                  /* 48 */
    /* Ends at 53, and the pointers' alignment rounds the record up to 56. */
    char decimal;                                   /* 52 */
} dd_reader;

KORVO_CHECK_SIZE(dd_reader, 56);
KORVO_CHECK_OFFSET(dd_reader, context, 0);
KORVO_CHECK_OFFSET(dd_reader, next, 8);
KORVO_CHECK_OFFSET(dd_reader, reserved16, 16);
KORVO_CHECK_OFFSET(dd_reader, remaining, 24);
KORVO_CHECK_OFFSET(dd_reader, digits, 28);
KORVO_CHECK_OFFSET(dd_reader, scale, 32);
KORVO_CHECK_OFFSET(dd_reader, blank_zero, 36);
KORVO_CHECK_OFFSET(dd_reader, result, 40);
KORVO_CHECK_OFFSET(dd_reader, character, 44);
KORVO_CHECK_OFFSET(dd_reader, round, 48);
KORVO_CHECK_OFFSET(dd_reader, decimal, 52);

/* Text, current position and capacity of the infinity and NaN speller: a
 * character is stored only while position < capacity; past that the position
 * becomes capacity + 1 and the character is dropped. */
typedef struct buffer_cursor {
    char *text;       /*  0 */
    /* With capacity 3, three characters bring this to 3 and all of them are stored. A fourth is
       dropped and sets it to 4, where it stays. A position above capacity thus means the text was
       cut, but not by how much, and it must not be used as the length. */
    int64_t position; /*  8 */
    int64_t capacity; /* 16 */
} buffer_cursor;

KORVO_CHECK_SIZE(buffer_cursor, 24);
KORVO_CHECK_OFFSET(buffer_cursor, text, 0);
KORVO_CHECK_OFFSET(buffer_cursor, position, 8);
KORVO_CHECK_OFFSET(buffer_cursor, capacity, 16);

/* ------------------------------------------------------------------------
 * Message sink: a character variable that receives an expanded message.
 * ------------------------------------------------------------------------ */
typedef struct message_sink {
    char *buffer;     /*  0 */
    /* Here capacity comes before position, the reverse of buffer_cursor. Both records are 24
       bytes, so a cast between them would pass the size check and swap the two numbers. */
    int64_t capacity; /*  8 */
    int64_t position; /* 16 */
} message_sink;

KORVO_CHECK_SIZE(message_sink, 24);
KORVO_CHECK_OFFSET(message_sink, buffer, 0);
KORVO_CHECK_OFFSET(message_sink, capacity, 8);
KORVO_CHECK_OFFSET(message_sink, position, 16);

/* ------------------------------------------------------------------------
 * Exit procedures.
 * ------------------------------------------------------------------------ */
/* One registered exit procedure (16 bytes), newest first. */
typedef struct atexit_proc_node {
    void (*proc)(void);            /* 0 */
    /* New nodes go in at the head, so following these links visits the procedures in reverse order
       of registration. */
    struct atexit_proc_node *next; /* 8 */
} atexit_proc_node;

KORVO_CHECK_SIZE(atexit_proc_node, 16);
KORVO_CHECK_OFFSET(atexit_proc_node, proc, 0);
KORVO_CHECK_OFFSET(atexit_proc_node, next, 8);

/* ------------------------------------------------------------------------
 * Allocator pool heads.
 * ------------------------------------------------------------------------ */
#define KORVO_QUICK_LISTS 120
#define KORVO_OLD_QUICK_LISTS 32

/* The unused end of a category's current region. */
typedef struct pool_tail {
    /* Moves together with remaining: whatever is added here is taken off there, so next +
       remaining stays at the end of the region. Resizing a block from 48 to 80 bytes at the tail
       advances this by 32 and lowers remaining by 32. */
    char *next;        /* 0: first unused byte */
    /* Being 32 bits wide, it limits the unused part of a region to less than 2 GiB; 64-bit sizes
       have to be compared with it before they are narrowed. */
    int32_t remaining; /* 8: unused bytes from there */
} pool_tail;

KORVO_CHECK_SIZE(pool_tail, 16);
KORVO_CHECK_OFFSET(pool_tail, next, 0);
KORVO_CHECK_OFFSET(pool_tail, remaining, 8);

KORVO_EXTERN_C_END

#endif /* KORVO_RECORDS_H */
