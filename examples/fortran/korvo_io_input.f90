! Helpers of the korvo binding for formatted READ from internal files: the
! statement set-up and one generic korvo_get for the item kinds.  Apart from
! korvo_io so that a program that reads nothing needs no input entry points.
module korvo_io_input
    use, intrinsic :: iso_c_binding
    use korvo_io
    implicit none
    private

    interface korvo_get
        module procedure get_i4, get_i8, get_l, get_r4, get_r8, get_a
    end interface
    public :: korvo_get, korvo_begin_internal_read, korvo_end_internal_read

contains

    ! READ (var, fmt, IOSTAT=, IOMSG=iomsg), END= and ERR= handled.
    subroutine korvo_begin_internal_read(s, var, fmt, iomsg)
        type(korvo_statement), intent(inout) :: s
        character(len=*), intent(inout), target :: var
        character(len=*), intent(in) :: fmt
        character(len=*), intent(inout) :: iomsg
        s%ctx = korvo_context()
        s%fmt = fmt
        call korvo_scalar_ifilex(s%ifile, var, len(var, c_int64_t), korvo_default_character)
        s%iostat = korvo_read_internal_file_line('korvo_io.f90' // c_null_char, 0_c_int32_t, s%ctx, s%ifile, &
                                                 iomsg, len(iomsg, c_int64_t), ior(korvo_cond_end, korvo_cond_err))
        if (s%iostat == 0) s%iostat = korvo_establish_format(s%ctx, s%fmt, len(s%fmt, c_int64_t), korvo_input)
    end subroutine

    subroutine korvo_end_internal_read(s)
        type(korvo_statement), intent(inout) :: s
        if (s%iostat == 0) s%iostat = korvo_end_read_internal(s%ctx)
    end subroutine

    subroutine get_i4(s, v)
        type(korvo_statement), intent(inout) :: s
        integer(c_int32_t), intent(inout) :: v
        if (s%iostat == 0) s%iostat = korvo_fmt_read_i(s%ctx, v)
    end subroutine
    subroutine get_i8(s, v)
        type(korvo_statement), intent(inout) :: s
        integer(c_int64_t), intent(inout) :: v
        if (s%iostat == 0) s%iostat = korvo_fmt_read_i4(s%ctx, v)
    end subroutine
    subroutine get_l(s, v)
        type(korvo_statement), intent(inout) :: s
        logical, intent(inout) :: v
        integer(c_int32_t) :: truth
        if (s%iostat /= 0) return
        s%iostat = korvo_fmt_read_l(s%ctx, truth)
        if (s%iostat == 0) v = truth /= 0
    end subroutine
    subroutine get_r4(s, v)
        type(korvo_statement), intent(inout) :: s
        real(c_float), intent(inout) :: v
        if (s%iostat == 0) s%iostat = korvo_fmt_read_r(s%ctx, v)
    end subroutine
    subroutine get_r8(s, v)
        type(korvo_statement), intent(inout) :: s
        real(c_double), intent(inout) :: v
        if (s%iostat == 0) s%iostat = korvo_fmt_read_d(s%ctx, v)
    end subroutine
    subroutine get_a(s, v)
        type(korvo_statement), intent(inout) :: s
        character(len=*), intent(inout) :: v
        character :: edit
        if (s%iostat /= 0) return
        s%iostat = korvo_definitely_next_edit(s%ctx, korvo_input)
        if (s%iostat /= 0) return
        edit = korvo_current_edit(s)
        if (edit /= 'A' .and. edit /= 'G') then
            s%iostat = korvo_ioerr0(s%ctx, 145_c_int32_t)
            return
        end if
        s%iostat = korvo_input_format_a(s%ctx, v, len(v, c_int64_t))
        if (s%iostat == 0) s%iostat = korvo_maybe_next_edit(s%ctx, korvo_input)
    end subroutine

end module korvo_io_input
