! Helpers of the korvo binding for formatted WRITE on units, through this
! library's WRITE pair.  Apart from korvo_io so that a program that writes
! no unit needs none of its entry points.
module korvo_io_write
    use, intrinsic :: iso_c_binding
    use korvo_io
    implicit none
    private

    public :: korvo_begin_unit_write, korvo_end_unit_write

contains

    ! WRITE (unit, fmt, ADVANCE=advance, IOSTAT=, IOMSG=iomsg): the set-up,
    ! ADVANCE= before the format, the format.
    subroutine korvo_begin_unit_write(s, unit, fmt, iomsg, advance)
        type(korvo_statement), intent(inout) :: s
        integer, intent(in) :: unit
        character(len=*), intent(in) :: fmt, advance
        character(len=*), intent(inout) :: iomsg
        s%ctx = korvo_context()
        s%fmt = fmt
        s%iostat = korvo_write_seq('korvo_io.f90' // c_null_char, 0_c_int32_t, s%ctx, int(unit, c_int64_t), &
                                   c_null_ptr, iomsg, len(iomsg, c_int64_t), korvo_cond_err)
        if (s%iostat == 0) s%iostat = korvo_set_ioctx_advance(s%ctx, advance, len(advance, c_int64_t))
        if (s%iostat == 0) s%iostat = korvo_establish_format(s%ctx, s%fmt, len(s%fmt, c_int64_t), korvo_output)
    end subroutine

    subroutine korvo_end_unit_write(s)
        type(korvo_statement), intent(inout) :: s
        if (s%iostat == 0) s%iostat = korvo_end_write_sequential(s%ctx)
    end subroutine

end module korvo_io_write
