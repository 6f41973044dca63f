! Fortran 2008 interfaces to the calling sequences of the korvo library
! (libkorvo_x86_64.so.2), through ISO_C_BINDING: the boundary records as
! opaque blocks of the right size, the entry points of formatted WRITE on
! internal files, and a statement type with helpers that make the calls in
! the order compiled code makes them.
module korvo_io
    use, intrinsic :: iso_c_binding
    implicit none
    private

    ! The I/O context of one statement: 864 bytes, zero before the set-up.
    type, bind(c), public :: korvo_context
        integer(c_int64_t) :: word(108) = 0
    end type

    ! An internal-file descriptor with room for one dimension (32 + 24 bytes).
    type, bind(c), public :: korvo_ifile
        integer(c_int64_t) :: word(7) = 0
    end type

    ! The OPEN specifier block: version 53, then the address and the length
    ! of each of the 15 specifiers (null when absent), in the order below.
    type, bind(c), public :: korvo_open_specs
        integer(c_int64_t) :: version = 53
        type(c_ptr) :: value(15) = c_null_ptr
        integer(c_int64_t) :: length(15) = 0
    end type
    integer, parameter, public :: open_access = 1, open_action = 2, open_form = 9, open_position = 11, &
        open_status = 14

    integer(c_int32_t), parameter, public :: korvo_cond_end = 1, korvo_cond_eor = 2, korvo_cond_err = 4
    integer(c_int32_t), parameter, public :: korvo_input = 1, korvo_output = 2
    integer(c_int32_t), parameter, public :: korvo_default_character = 10

    public :: korvo_scalar_ifilex, korvo_write_ifile_line, korvo_establish_format, korvo_set_ioctx
    public :: korvo_fmt_write_i1, korvo_fmt_write_i2, korvo_fmt_write_i, korvo_fmt_write_i4
    public :: korvo_fmt_write_l, korvo_format_a, korvo_maybe_next_edit, korvo_definitely_next_edit
    public :: korvo_end_write_ifile, korvo_ioerr0
    public :: korvo_openf4, korvo_close4, korvo_endfile4, korvo_read_seq4, korvo_end_read_sequential
    public :: korvo_io_finish

    interface
        subroutine korvo_scalar_ifilex(ifile, addr, len, cdtype) bind(c, name='__TAVf2003_scalar_ifilex')
            import :: korvo_ifile, c_char, c_int64_t, c_int32_t
            type(korvo_ifile), intent(out) :: ifile
            character(kind=c_char), intent(inout) :: addr(*)
            integer(c_int64_t), value :: len
            integer(c_int32_t), value :: cdtype
        end subroutine

        integer(c_int32_t) function korvo_write_ifile_line(file, line, ctx, ifile, iomsg, iomsg_len, cond_flags) &
                bind(c, name='__TAVf2003_write_ifile_line')
            import :: korvo_context, korvo_ifile, c_char, c_int32_t, c_int64_t
            character(kind=c_char), intent(in) :: file(*)   ! zero-terminated
            integer(c_int32_t), value :: line
            type(korvo_context), intent(inout) :: ctx
            type(korvo_ifile), intent(inout) :: ifile
            character(kind=c_char), intent(inout) :: iomsg(*)
            integer(c_int64_t), value :: iomsg_len
            integer(c_int32_t), value :: cond_flags
        end function

        integer(c_int32_t) function korvo_establish_format(ctx, fmt, len, mode) &
                bind(c, name='__TAVf2003_establish_format')
            import :: korvo_context, c_char, c_int64_t, c_int32_t
            type(korvo_context), intent(inout) :: ctx
            character(kind=c_char), intent(in) :: fmt(*)
            integer(c_int64_t), value :: len
            integer(c_int32_t), value :: mode
        end function

        ! Keyword arguments are addresses (c_null_ptr: specifier absent) and lengths.
        integer(c_int32_t) function korvo_set_ioctx(ctx, blank, blank_len, decimal, decimal_len, pad, pad_len, &
                round, round_len, delim, delim_len, sign, sign_len) bind(c, name='__TAVf2003_set_ioctx')
            import :: korvo_context, c_ptr, c_int64_t, c_int32_t
            type(korvo_context), intent(inout) :: ctx
            type(c_ptr), value :: blank, decimal, pad, round, delim, sign
            integer(c_int64_t), value :: blank_len, decimal_len, pad_len, round_len, delim_len, sign_len
        end function

        integer(c_int32_t) function korvo_fmt_write_i1(ctx, v) bind(c, name='__TAVf2003_fmt_write_i1')
            import :: korvo_context, c_int32_t
            type(korvo_context), intent(inout) :: ctx
            integer(c_int32_t), value :: v
        end function
        integer(c_int32_t) function korvo_fmt_write_i2(ctx, v) bind(c, name='__TAVf2003_fmt_write_i2')
            import :: korvo_context, c_int16_t, c_int32_t
            type(korvo_context), intent(inout) :: ctx
            integer(c_int16_t), value :: v
        end function
        integer(c_int32_t) function korvo_fmt_write_i(ctx, v) bind(c, name='__TAVf2003_fmt_write_i')
            import :: korvo_context, c_int32_t
            type(korvo_context), intent(inout) :: ctx
            integer(c_int32_t), value :: v
        end function
        integer(c_int32_t) function korvo_fmt_write_i4(ctx, v) bind(c, name='__TAVf2003_fmt_write_i4')
            import :: korvo_context, c_int64_t, c_int32_t
            type(korvo_context), intent(inout) :: ctx
            integer(c_int64_t), value :: v
        end function
        integer(c_int32_t) function korvo_fmt_write_l(ctx, v) bind(c, name='__TAVf2003_fmt_write_l')
            import :: korvo_context, c_int32_t
            type(korvo_context), intent(inout) :: ctx
            integer(c_int32_t), value :: v
        end function
        integer(c_int32_t) function korvo_format_a(ctx, chars, len) bind(c, name='__TAVf2003_format_A')
            import :: korvo_context, c_char, c_int64_t, c_int32_t
            type(korvo_context), intent(inout) :: ctx
            character(kind=c_char), intent(in) :: chars(*)
            integer(c_int64_t), value :: len
        end function
        integer(c_int32_t) function korvo_maybe_next_edit(ctx, mode) bind(c, name='__TAVf2003_maybe_next_edit')
            import :: korvo_context, c_int32_t
            type(korvo_context), intent(inout) :: ctx
            integer(c_int32_t), value :: mode
        end function
        integer(c_int32_t) function korvo_definitely_next_edit(ctx, mode) &
                bind(c, name='__TAVf2003_definitely_next_edit')
            import :: korvo_context, c_int32_t
            type(korvo_context), intent(inout) :: ctx
            integer(c_int32_t), value :: mode
        end function
        integer(c_int32_t) function korvo_end_write_ifile(ctx) bind(c, name='__TAVf2003_end_write_ifile')
            import :: korvo_context, c_int32_t
            type(korvo_context), intent(inout) :: ctx
        end function
        ! OPEN: unit, NEWUNIT= variable and its type code (none: null, 0), FILE=,
        ! the specifier block, RECL= (null when absent), IOMSG= and the flags.
        integer(c_int32_t) function korvo_openf4(file, line, unit, newunit_var, newunit_kind, name, name_len, &
                specs, recl, iomsg, iomsg_len, cond_flags) bind(c, name='__TAVf2003_openf4')
            import :: korvo_open_specs, c_char, c_int32_t, c_int64_t, c_ptr
            character(kind=c_char), intent(in) :: file(*)
            integer(c_int32_t), value :: line
            integer(c_int64_t), value :: unit
            type(c_ptr), value :: newunit_var
            integer(c_int32_t), value :: newunit_kind
            character(kind=c_char), intent(in) :: name(*)
            integer(c_int64_t), value :: name_len
            type(korvo_open_specs), intent(in) :: specs
            type(c_ptr), value :: recl
            character(kind=c_char), intent(inout) :: iomsg(*)
            integer(c_int64_t), value :: iomsg_len
            integer(c_int32_t), value :: cond_flags
        end function
        integer(c_int32_t) function korvo_close4(file, line, unit, status, status_len, iomsg, iomsg_len, &
                cond_flags) bind(c, name='__TAVf2003_close4')
            import :: c_char, c_int32_t, c_int64_t, c_ptr
            character(kind=c_char), intent(in) :: file(*)
            integer(c_int32_t), value :: line
            integer(c_int64_t), value :: unit
            type(c_ptr), value :: status
            integer(c_int64_t), value :: status_len
            character(kind=c_char), intent(inout) :: iomsg(*)
            integer(c_int64_t), value :: iomsg_len
            integer(c_int32_t), value :: cond_flags
        end function
        integer(c_int32_t) function korvo_endfile4(file, line, unit, iomsg, iomsg_len, cond_flags) &
                bind(c, name='__TAVf2003_endfile4')
            import :: c_char, c_int32_t, c_int64_t
            character(kind=c_char), intent(in) :: file(*)
            integer(c_int32_t), value :: line
            integer(c_int64_t), value :: unit
            character(kind=c_char), intent(inout) :: iomsg(*)
            integer(c_int64_t), value :: iomsg_len
            integer(c_int32_t), value :: cond_flags
        end function
        integer(c_int32_t) function korvo_read_seq4(file, line, ctx, unit, pos, iomsg, iomsg_len, cond_flags) &
                bind(c, name='__TAVf2003_read_seq4')
            import :: korvo_context, c_char, c_int32_t, c_int64_t, c_ptr
            character(kind=c_char), intent(in) :: file(*)
            integer(c_int32_t), value :: line
            type(korvo_context), intent(inout) :: ctx
            integer(c_int64_t), value :: unit
            type(c_ptr), value :: pos
            character(kind=c_char), intent(inout) :: iomsg(*)
            integer(c_int64_t), value :: iomsg_len
            integer(c_int32_t), value :: cond_flags
        end function
        integer(c_int32_t) function korvo_end_read_sequential(ctx) bind(c, name='__TAVf2003_end_read_sequential')
            import :: korvo_context, c_int32_t
            type(korvo_context), intent(inout) :: ctx
        end function
        subroutine korvo_io_finish() bind(c, name='f90_io_finish')
        end subroutine

        ! Internal READ and the item input entry points (the item by address).
        integer(c_int32_t) function korvo_read_internal_file_line(file, line, ctx, ifile, iomsg, iomsg_len, &
                cond_flags) bind(c, name='__TAVf2003_read_internal_file_line')
            import :: korvo_context, korvo_ifile, c_char, c_int32_t, c_int64_t
            character(kind=c_char), intent(in) :: file(*)
            integer(c_int32_t), value :: line
            type(korvo_context), intent(inout) :: ctx
            type(korvo_ifile), intent(inout) :: ifile
            character(kind=c_char), intent(inout) :: iomsg(*)
            integer(c_int64_t), value :: iomsg_len
            integer(c_int32_t), value :: cond_flags
        end function
        integer(c_int32_t) function korvo_end_read_internal(ctx) bind(c, name='__TAVf2003_end_read_internal')
            import :: korvo_context, c_int32_t
            type(korvo_context), intent(inout) :: ctx
        end function
        integer(c_int32_t) function korvo_fmt_read_i(ctx, v) bind(c, name='__TAVf2003_fmt_read_i')
            import :: korvo_context, c_int32_t
            type(korvo_context), intent(inout) :: ctx
            integer(c_int32_t), intent(out) :: v
        end function
        integer(c_int32_t) function korvo_fmt_read_i4(ctx, v) bind(c, name='__TAVf2003_fmt_read_i4')
            import :: korvo_context, c_int32_t, c_int64_t
            type(korvo_context), intent(inout) :: ctx
            integer(c_int64_t), intent(out) :: v
        end function
        integer(c_int32_t) function korvo_fmt_read_l(ctx, v) bind(c, name='__TAVf2003_fmt_read_l')
            import :: korvo_context, c_int32_t
            type(korvo_context), intent(inout) :: ctx
            integer(c_int32_t), intent(out) :: v
        end function
        integer(c_int32_t) function korvo_fmt_read_r(ctx, v) bind(c, name='__TAVf2003_fmt_read_r')
            import :: korvo_context, c_int32_t, c_float
            type(korvo_context), intent(inout) :: ctx
            real(c_float), intent(out) :: v
        end function
        integer(c_int32_t) function korvo_fmt_read_d(ctx, v) bind(c, name='__TAVf2003_fmt_read_d')
            import :: korvo_context, c_int32_t, c_double
            type(korvo_context), intent(inout) :: ctx
            real(c_double), intent(out) :: v
        end function
        integer(c_int32_t) function korvo_input_format_a(ctx, var, len) bind(c, name='__TAVf2003_input_format_A')
            import :: korvo_context, c_char, c_int32_t, c_int64_t
            type(korvo_context), intent(inout) :: ctx
            character(kind=c_char), intent(inout) :: var(*)
            integer(c_int64_t), value :: len
        end function

        ! WRITE on a unit (this library's extension beside the READ pair), the
        ! start-up connection of units 0, 5 and 6 to the standard streams,
        ! and ADVANCE=.
        integer(c_int32_t) function korvo_write_seq(file, line, ctx, unit, pos, iomsg, iomsg_len, cond_flags) &
                bind(c, name='korvo_write_seq')
            import :: korvo_context, c_char, c_int32_t, c_int64_t, c_ptr
            character(kind=c_char), intent(in) :: file(*)
            integer(c_int32_t), value :: line
            type(korvo_context), intent(inout) :: ctx
            integer(c_int64_t), value :: unit
            type(c_ptr), value :: pos
            character(kind=c_char), intent(inout) :: iomsg(*)
            integer(c_int64_t), value :: iomsg_len
            integer(c_int32_t), value :: cond_flags
        end function
        integer(c_int32_t) function korvo_end_write_sequential(ctx) bind(c, name='korvo_end_write_sequential')
            import :: korvo_context, c_int32_t
            type(korvo_context), intent(inout) :: ctx
        end function
        subroutine korvo_connect_standard_units() bind(c, name='korvo_connect_standard_units')
        end subroutine
        integer(c_int32_t) function korvo_set_ioctx_advance(ctx, value, value_len) &
                bind(c, name='__TAVf2003_set_ioctx_advance')
            import :: korvo_context, c_char, c_int32_t, c_int64_t
            type(korvo_context), intent(inout) :: ctx
            character(kind=c_char), intent(in) :: value(*)
            integer(c_int64_t), value :: value_len
        end function

        ! __TAVf2003_ioerr for a code whose message takes no insertion.
        integer(c_int32_t) function korvo_ioerr0(ctx, code) bind(c, name='__TAVf2003_ioerr')
            import :: korvo_context, c_int32_t
            type(korvo_context), intent(inout) :: ctx
            integer(c_int32_t), value :: code
        end function
    end interface

    ! One formatted statement on an internal file: its context, its file,
    ! its format and the first condition it met (0 while none).  The library
    ! walks the format in place while the statement runs, so the statement
    ! keeps its own copy of it.
    type, public :: korvo_statement
        type(korvo_context) :: ctx
        type(korvo_ifile) :: ifile
        character(len=:), allocatable :: fmt
        integer :: iostat = 0
    end type

    interface korvo_put
        module procedure put_i1, put_i2, put_i4, put_i8, put_l, put_a
    end interface
    public :: korvo_put, korvo_begin_write, korvo_end_write, korvo_current_edit
    public :: korvo_open, korvo_close, korvo_endfile, korvo_begin_read, korvo_end_read
    public :: korvo_read_internal_file_line, korvo_end_read_internal, korvo_fmt_read_i, korvo_fmt_read_i4
    public :: korvo_fmt_read_l, korvo_fmt_read_r, korvo_fmt_read_d, korvo_input_format_a
    public :: korvo_write_seq, korvo_end_write_sequential, korvo_connect_standard_units, korvo_set_ioctx_advance

contains

    ! WRITE (var, fmt, IOSTAT=, IOMSG=iomsg): set-up and format.
    subroutine korvo_begin_write(s, var, fmt, iomsg)
        type(korvo_statement), intent(inout) :: s
        character(len=*), intent(inout), target :: var
        character(len=*), intent(in) :: fmt
        character(len=*), intent(inout) :: iomsg
        s%ctx = korvo_context()
        s%iostat = 0
        call korvo_scalar_ifilex(s%ifile, var, len(var, c_int64_t), korvo_default_character)
        s%iostat = korvo_write_ifile_line('korvo_io.f90' // c_null_char, 0_c_int32_t, s%ctx, s%ifile, iomsg, &
                                          len(iomsg, c_int64_t), korvo_cond_err)
        s%fmt = fmt
        if (s%iostat == 0) s%iostat = korvo_establish_format(s%ctx, s%fmt, len(s%fmt, c_int64_t), korvo_output)
    end subroutine

    subroutine korvo_end_write(s)
        type(korvo_statement), intent(inout) :: s
        if (s%iostat == 0) s%iostat = korvo_end_write_ifile(s%ctx)
    end subroutine

    ! The current edit: its letter while the format is interpreted as text
    ! (byte 180 of the context).
    character function korvo_current_edit(s)
        type(korvo_statement), intent(in) :: s
        korvo_current_edit = achar(ibits(s%ctx%word(23), 32, 8))
    end function

    subroutine put_i1(s, v)
        type(korvo_statement), intent(inout) :: s
        integer(c_int8_t), intent(in) :: v
        if (s%iostat == 0) s%iostat = korvo_fmt_write_i1(s%ctx, int(v, c_int32_t))
    end subroutine
    subroutine put_i2(s, v)
        type(korvo_statement), intent(inout) :: s
        integer(c_int16_t), intent(in) :: v
        if (s%iostat == 0) s%iostat = korvo_fmt_write_i2(s%ctx, v)
    end subroutine
    subroutine put_i4(s, v)
        type(korvo_statement), intent(inout) :: s
        integer(c_int32_t), intent(in) :: v
        if (s%iostat == 0) s%iostat = korvo_fmt_write_i(s%ctx, v)
    end subroutine
    subroutine put_i8(s, v)
        type(korvo_statement), intent(inout) :: s
        integer(c_int64_t), intent(in) :: v
        if (s%iostat == 0) s%iostat = korvo_fmt_write_i4(s%ctx, v)
    end subroutine
    subroutine put_l(s, v)
        type(korvo_statement), intent(inout) :: s
        logical, intent(in) :: v
        if (s%iostat == 0) s%iostat = korvo_fmt_write_l(s%ctx, merge(1_c_int32_t, 0_c_int32_t, v))
    end subroutine
    ! A character item: the walk's reversion when it stopped, the A
    ! conversion, and the step to the next data edit.
    subroutine put_a(s, v)
        type(korvo_statement), intent(inout) :: s
        character(len=*), intent(in) :: v
        character :: edit
        if (s%iostat /= 0) return
        s%iostat = korvo_definitely_next_edit(s%ctx, korvo_output)
        if (s%iostat /= 0) return
        edit = korvo_current_edit(s)
        if (edit /= 'A' .and. edit /= 'G') then
            s%iostat = korvo_ioerr0(s%ctx, 145_c_int32_t)
            return
        end if
        s%iostat = korvo_format_a(s%ctx, v, len(v, c_int64_t))
        if (s%iostat == 0) s%iostat = korvo_maybe_next_edit(s%ctx, korvo_output)
    end subroutine

    ! OPEN (unit, FILE=name, STATUS=status, ACTION=action, IOSTAT=iostat,
    ! IOMSG=iomsg); the values stay in place for the call in their own copies.
    subroutine korvo_open(unit, name, status, action, iostat, iomsg)
        integer, intent(in) :: unit
        character(len=*), intent(in) :: name, status, action
        integer, intent(out) :: iostat
        character(len=*), intent(inout) :: iomsg
        type(korvo_open_specs) :: specs
        character(kind=c_char), target :: status_value(len(status)), action_value(len(action))
        integer :: i
        do i = 1, len(status)
            status_value(i) = status(i:i)
        end do
        do i = 1, len(action)
            action_value(i) = action(i:i)
        end do
        if (len(status) > 0) then
            specs%value(open_status) = c_loc(status_value)
            specs%length(open_status) = len(status, c_int64_t)
        end if
        if (len(action) > 0) then
            specs%value(open_action) = c_loc(action_value)
            specs%length(open_action) = len(action, c_int64_t)
        end if
        iostat = korvo_openf4('korvo_io.f90' // c_null_char, 0_c_int32_t, int(unit, c_int64_t), c_null_ptr, &
                              0_c_int32_t, name, len(name, c_int64_t), specs, c_null_ptr, iomsg, &
                              len(iomsg, c_int64_t), korvo_cond_err)
    end subroutine

    ! CLOSE (unit, STATUS=status, IOSTAT=iostat): status '' when absent.
    subroutine korvo_close(unit, status, iostat)
        integer, intent(in) :: unit
        character(len=*), intent(in) :: status
        integer, intent(out) :: iostat
        character(kind=c_char), target :: status_value(max(len(status), 1))
        character(kind=c_char) :: no_msg(1)
        integer :: i
        do i = 1, len(status)
            status_value(i) = status(i:i)
        end do
        if (len(status) > 0) then
            iostat = korvo_close4('korvo_io.f90' // c_null_char, 0_c_int32_t, int(unit, c_int64_t), &
                                  c_loc(status_value), len(status, c_int64_t), no_msg, 0_c_int64_t, korvo_cond_err)
        else
            iostat = korvo_close4('korvo_io.f90' // c_null_char, 0_c_int32_t, int(unit, c_int64_t), c_null_ptr, &
                                  0_c_int64_t, no_msg, 0_c_int64_t, korvo_cond_err)
        end if
    end subroutine

    subroutine korvo_endfile(unit, iostat)
        integer, intent(in) :: unit
        integer, intent(out) :: iostat
        character(kind=c_char) :: no_msg(1)
        iostat = korvo_endfile4('korvo_io.f90' // c_null_char, 0_c_int32_t, int(unit, c_int64_t), no_msg, &
                                0_c_int64_t, korvo_cond_err)
    end subroutine

    ! READ (unit, fmt, IOSTAT=, IOMSG=iomsg): set-up and format; END= and
    ! ERR= are both handled, so s%iostat is -1 at the end of the file.
    subroutine korvo_begin_read(s, unit, fmt, iomsg)
        type(korvo_statement), intent(inout) :: s
        integer, intent(in) :: unit
        character(len=*), intent(in) :: fmt
        character(len=*), intent(inout) :: iomsg
        s%ctx = korvo_context()
        s%fmt = fmt
        s%iostat = korvo_read_seq4('korvo_io.f90' // c_null_char, 0_c_int32_t, s%ctx, int(unit, c_int64_t), &
                                   c_null_ptr, iomsg, len(iomsg, c_int64_t), ior(korvo_cond_end, korvo_cond_err))
        if (s%iostat == 0) s%iostat = korvo_establish_format(s%ctx, s%fmt, len(s%fmt, c_int64_t), korvo_input)
    end subroutine

    subroutine korvo_end_read(s)
        type(korvo_statement), intent(inout) :: s
        if (s%iostat == 0) s%iostat = korvo_end_read_sequential(s%ctx)
    end subroutine

end module korvo_io
