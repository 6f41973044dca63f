! Writes the same items under the same formats twice, with gfortran's own
! internal WRITE and through the korvo binding, and compares the records.
! Stops with status 1 when any statement differs.
program compare
    use, intrinsic :: iso_c_binding
    use korvo_io
    implicit none
    integer :: failures = 0, checked = 0
    character(len=40) :: ours, theirs
    character(len=80) :: msg
    type(korvo_statement) :: s
    integer :: ios
    character(kind=c_char), target :: plus(4) = ['P', 'L', 'U', 'S']
    character(len=16) :: bad_format = '(I3,Q5)'
    integer(c_int8_t) :: i1

    ! Integers of every kind, logicals and text.
    call korvo_begin_write(s, ours, '(1X,I5,2X,L2,A4)', msg)
    call korvo_put(s, 42_c_int32_t); call korvo_put(s, .true.); call korvo_put(s, 'hello')
    call korvo_end_write(s)
    write (theirs, '(1X,I5,2X,L2,A4)') 42, .true., 'hello'
    call check('(1X,I5,2X,L2,A4)')

    call korvo_begin_write(s, ours, '(I4,I7,I21)', msg)
    i1 = -huge(i1) - 1_c_int8_t
    call korvo_put(s, i1); call korvo_put(s, 32767_c_int16_t); call korvo_put(s, -huge(1_c_int64_t))
    call korvo_end_write(s)
    write (theirs, '(I4,I7,I21)') i1, 32767_c_int16_t, -huge(1_c_int64_t)
    call check('(I4,I7,I21)')

    call korvo_begin_write(s, ours, '(B10.8,Z4,O5,Z4)', msg)
    call korvo_put(s, 5_c_int32_t); call korvo_put(s, 255_c_int32_t); call korvo_put(s, 8_c_int32_t)
    call korvo_put(s, -1_c_int8_t)
    call korvo_end_write(s)
    write (theirs, '(B10.8,Z4,O5,Z4)') 5, 255, 8, -1_c_int8_t
    call check('(B10.8,Z4,O5,Z4)')

    call korvo_begin_write(s, ours, '(I5.3,I3.0,I2,SP,I4,SS,I3)', msg)
    call korvo_put(s, 7_c_int32_t); call korvo_put(s, 0_c_int32_t); call korvo_put(s, 123_c_int32_t)
    call korvo_put(s, 5_c_int32_t); call korvo_put(s, 6_c_int32_t)
    call korvo_end_write(s)
    write (theirs, '(I5.3,I3.0,I2,SP,I4,SS,I3)') 7, 0, 123, 5, 6
    call check('(I5.3,I3.0,I2,SP,I4,SS,I3)')

    call korvo_begin_write(s, ours, '(A3,T2,A1,TR2,L1,TL4,A2)', msg)
    call korvo_put(s, 'abc'); call korvo_put(s, 'X'); call korvo_put(s, .false.); call korvo_put(s, 'yz')
    call korvo_end_write(s)
    write (theirs, '(A3,T2,A1,TR2,L1,TL4,A2)') 'abc', 'X', .false., 'yz'
    call check('(A3,T2,A1,TR2,L1,TL4,A2)')

    ! SIGN='PLUS' given on the statement, after the format.
    call korvo_begin_write(s, ours, '(I4,I4)', msg)
    if (s%iostat == 0) s%iostat = korvo_set_ioctx(s%ctx, c_null_ptr, 0_c_int64_t, c_null_ptr, 0_c_int64_t, &
        c_null_ptr, 0_c_int64_t, c_null_ptr, 0_c_int64_t, c_null_ptr, 0_c_int64_t, c_loc(plus), 4_c_int64_t)
    call korvo_put(s, 5_c_int32_t); call korvo_put(s, -5_c_int32_t)
    call korvo_end_write(s)
    write (theirs, '(I4,I4)', sign='plus') 5, -5
    call check("(I4,I4) SIGN='PLUS'")

    ! A malformed format: both statements fail with IOSTAT= and IOMSG=.
    call korvo_begin_write(s, ours, trim(bad_format), msg)
    call korvo_put(s, 1_c_int32_t)
    call korvo_end_write(s)
    write (theirs, bad_format, iostat=ios) 1
    checked = checked + 1
    if (s%iostat /= 125 .or. ios == 0 .or. index(msg, "'Q'") == 0) then
        print '(A,I0,A,I0)', 'differs: (I3,Q5) IOSTAT korvo ', s%iostat, ' gfortran ', ios
        failures = failures + 1
    else
        print '(A,I0,2A)', 'both fail: (I3,Q5) korvo IOSTAT=', s%iostat, ' IOMSG=', trim(msg)
    end if

    ! A character item under an integer edit.
    call korvo_begin_write(s, ours, '(I3)', msg)
    call korvo_put(s, 'x')
    checked = checked + 1
    if (s%iostat /= 145) then
        print '(A,I0)', 'differs: character under I: IOSTAT ', s%iostat
        failures = failures + 1
    else
        print '(3A)', 'fails as it should: character under I: IOMSG=', trim(msg)
    end if

    print '(I0,A,I0,A)', checked - failures, ' of ', checked, ' statements agree'
    if (failures /= 0) error stop 1

contains

    subroutine check(what)
        character(len=*), intent(in) :: what
        checked = checked + 1
        if (s%iostat /= 0) then
            print '(3A,I0,2A)', 'failed: ', what, ' IOSTAT=', s%iostat, ' IOMSG=', trim(msg)
            failures = failures + 1
        else if (ours /= theirs) then
            print '(5A)', 'differs: ', what, ' korvo "', ours, '"'
            print '(3A)', '         gfortran "', theirs, '"'
            failures = failures + 1
        else
            print '(4A)', 'same: ', what, ' -> ', trim(ours)
        end if
    end subroutine

end program compare
