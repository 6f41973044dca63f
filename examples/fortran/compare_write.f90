! The same WRITE statements on two files, through the korvo binding and
! through gfortran's own I/O: the files must be byte for byte the same, and
! a READ through the binding gets the values back.  Then a line on unit 6 of
! the standard connection.
program compare_write
    use, intrinsic :: iso_c_binding
    use korvo_io
    use korvo_io_write
    use korvo_io_input
    implicit none
    type(korvo_statement) :: s
    character(len=80) :: msg
    character(len=:), allocatable :: ours, theirs
    integer :: ios
    integer(c_int32_t) :: n
    logical :: flag
    character(len=4) :: word

    call korvo_open(41, 'korvo_write.txt', 'REPLACE', 'WRITE', ios, msg)
    if (ios /= 0) error stop 'OPEN failed'
    call korvo_begin_unit_write(s, 41, '(1X,I5,2X,L2,A4)', msg, 'YES')
    call korvo_put(s, 42_c_int32_t); call korvo_put(s, .true.); call korvo_put(s, 'hello')
    call korvo_end_unit_write(s)
    call korvo_begin_unit_write(s, 41, '(3I4)', msg, 'YES')
    call korvo_put(s, 1_c_int32_t); call korvo_put(s, 2_c_int32_t); call korvo_put(s, 3_c_int32_t)
    call korvo_put(s, 4_c_int32_t)
    call korvo_end_unit_write(s)
    call korvo_begin_unit_write(s, 41, '(A,I3)', msg, 'NO')          ! the record stays open
    call korvo_put(s, 'n='); call korvo_put(s, 7_c_int32_t)
    call korvo_end_unit_write(s)
    call korvo_begin_unit_write(s, 41, '(A,Z4)', msg, 'YES')         ! and goes on here
    call korvo_put(s, ' z='); call korvo_put(s, 255_c_int32_t)
    call korvo_end_unit_write(s)
    call korvo_begin_unit_write(s, 41, '(A3,T2,A1,TR2,L1,TL4,A2)', msg, 'YES')
    call korvo_put(s, 'abc'); call korvo_put(s, 'X'); call korvo_put(s, .false.); call korvo_put(s, 'yz')
    call korvo_end_unit_write(s)
    if (s%iostat /= 0) error stop 'WRITE failed'
    call korvo_close(41, '', ios)

    open (42, file='gfortran_write.txt', status='replace', action='write')
    write (42, '(1X,I5,2X,L2,A4)') 42, .true., 'hello'
    write (42, '(3I4)') 1, 2, 3, 4
    write (42, '(A,I3)', advance='no') 'n=', 7
    write (42, '(A,Z4)') ' z=', 255
    write (42, '(A3,T2,A1,TR2,L1,TL4,A2)') 'abc', 'X', .false., 'yz'
    close (42)

    ! READ (51, '(1X,I5,2X,L2,A4)') n, flag, word from the file korvo wrote.
    call korvo_open(51, 'korvo_write.txt', 'OLD', 'READ', ios, msg)
    call korvo_begin_read(s, 51, '(1X,I5,2X,L2,A4)', msg)
    call korvo_get(s, n); call korvo_get(s, flag); call korvo_get(s, word)
    call korvo_end_read(s)
    call korvo_close(51, '', ios)
    if (s%iostat /= 0 .or. n /= 42 .or. .not. flag .or. word /= 'hell') then
        print '(A,I0,A,I0,A,L1,2A)', 'READ back: iostat ', s%iostat, ' n=', n, ' flag=', flag, ' word=', word
        error stop 1
    end if
    print '(A)', 'READ through the binding gets 42, T and hell back'

    ours = contents('korvo_write.txt')
    theirs = contents('gfortran_write.txt')
    open (43, file='korvo_write.txt'); close (43, status='delete')
    open (43, file='gfortran_write.txt'); close (43, status='delete')
    if (ours /= theirs) then
        print '(A)', 'differs: korvo wrote', ours, 'gfortran wrote', theirs
        error stop 1
    end if
    print '(A,I0,A)', 'the two files are the same (', len(ours), ' bytes)'
    deallocate (ours, theirs)

    call korvo_connect_standard_units()
    call korvo_begin_unit_write(s, 6, '(A,I2,A)', msg, 'YES')
    call korvo_put(s, 'unit 6 through korvo after'); call korvo_put(s, 1_c_int32_t); call korvo_put(s, ' check')
    call korvo_end_unit_write(s)
    call korvo_io_finish()
    if (s%iostat /= 0) error stop 'WRITE on unit 6 failed'

contains

    function contents(path) result(text)
        character(len=*), intent(in) :: path
        character(len=:), allocatable :: text
        integer :: unit, size_bytes
        open (newunit=unit, file=path, access='stream', form='unformatted', action='read')
        inquire (unit=unit, size=size_bytes)
        allocate (character(len=size_bytes) :: text)
        if (size_bytes > 0) read (unit) text
        close (unit)
    end function

end program compare_write
