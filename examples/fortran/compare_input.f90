! Reads the same records under the same formats twice, with gfortran's own
! internal READ and through the korvo binding, and compares the values.
! Stops with status 1 when any statement differs.
program compare_input
    use, intrinsic :: iso_c_binding
    use korvo_io
    use korvo_io_input
    implicit none
    type(korvo_statement) :: s
    character(len=80) :: msg
    character(len=40) :: rec
    integer(c_int32_t) :: n1, n2
    integer(c_int64_t) :: k1, k2
    logical :: l1, l2
    real(c_double) :: x1, x2
    real(c_float) :: f1, f2
    character(len=6) :: a1, a2
    integer :: ios, failures = 0, checked = 0
    character(len=16) :: formats(6)
    character(len=40) :: records(6)

    formats = [character(len=16) :: '(I5,L3,F8.0)', '(BZ,I5,L3,F8.2)', '(I5,L3,E10.3)', '(I5,1X,L2,F8.0)', &
               '(2X,I3,L3,G8.0)', '(T3,I3,L4,F8.0)']
    records = [character(len=40) :: '   42 .T   1.5e3', ' 1 2   F   12 5 ', '-7    t  1.25D-2', &
               '99999 F    -0.1', '  123  T0.333', '  321 F   1e300']
    do ios = 1, size(formats)
        rec = records(ios)
        call korvo_begin_internal_read(s, rec, trim(formats(ios)), msg)
        call korvo_get(s, n1); call korvo_get(s, l1); call korvo_get(s, x1)
        call korvo_end_internal_read(s)
        read (rec, formats(ios)) n2, l2, x2
        call compare(s%iostat == 0 .and. n1 == n2 .and. (l1 .eqv. l2) .and. same_bits8(x1, x2), trim(formats(ios)), rec)
    end do

    ! Eight-byte integers, single reals and characters.
    rec = '-9223372036854775807 0.1 abcdef'
    call korvo_begin_internal_read(s, rec, '(I20,F4.0,1X,A6)', msg)
    call korvo_get(s, k1); call korvo_get(s, f1); call korvo_get(s, a1)
    call korvo_end_internal_read(s)
    read (rec, '(I20,F4.0,1X,A6)') k2, f2, a2
    call compare(s%iostat == 0 .and. k1 == k2 .and. same_bits4(f1, f2) .and. a1 == a2, '(I20,F4.0,1X,A6)', rec)

    ! A field that does not read: both fail.
    rec = '  x12'
    call korvo_begin_internal_read(s, rec, '(I5)', msg)
    call korvo_get(s, n1)
    read (rec, '(I5)', iostat=ios) n2
    call compare(s%iostat > 0 .and. ios > 0, '(I5) of an invalid field: ' // trim(msg), rec)

    ! Past the end of the internal file: END.
    rec = '   12'
    call korvo_begin_internal_read(s, rec, '(I5/I5)', msg)
    call korvo_get(s, n1); call korvo_get(s, n2)
    call compare(s%iostat == -1, '(I5/I5) past the end: ' // trim(msg), rec)

    print '(I0,A,I0,A)', checked - failures, ' of ', checked, ' statements agree'
    if (failures /= 0) error stop 1

contains

    ! Reals are compared bit for bit: both reads are correctly rounded.
    logical function same_bits8(a, b)
        real(c_double), intent(in) :: a, b
        same_bits8 = transfer(a, 0_c_int64_t) == transfer(b, 0_c_int64_t)
    end function
    logical function same_bits4(a, b)
        real(c_float), intent(in) :: a, b
        same_bits4 = transfer(a, 0_c_int32_t) == transfer(b, 0_c_int32_t)
    end function

    subroutine compare(same, what, record)
        logical, intent(in) :: same
        character(len=*), intent(in) :: what, record
        checked = checked + 1
        if (same) then
            print '(4A)', 'same: ', what, ' <- ', trim(record)
        else
            print '(6A)', 'differs: ', what, ' <- ', trim(record), ' IOMSG=', trim(msg)
            failures = failures + 1
        end if
    end subroutine

end program compare_input
