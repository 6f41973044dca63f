! OPEN, READ, ENDFILE and CLOSE through the korvo binding on a file that
! gfortran writes, and gfortran reading what korvo left: record counts,
! truncation at ENDFILE and deletion at CLOSE must agree.
program compare_units
    use korvo_io
    implicit none
    character(len=*), parameter :: path = 'korvo_binding_units.txt'
    type(korvo_statement) :: s
    character(len=80) :: msg
    integer :: ios, n, failures = 0
    logical :: exists

    open (20, file=path, status='replace', action='write')
    write (20, '(A)') 'first', 'second', 'third'
    close (20)

    call korvo_open(21, path, 'OLD', 'READWRITE', ios, msg)
    call expect(ios == 0, 'OPEN of an existing file')
    n = 0
    do
        call korvo_begin_read(s, 21, '(A)', msg)   ! no items: one record passed over
        if (s%iostat /= 0) exit
        call korvo_end_read(s)
        n = n + 1
    end do
    call expect(s%iostat == -1 .and. n == 3, 'three records, then END')

    ! Read one record again from the start, cut the file behind it.
    call korvo_close(21, '', ios)
    call korvo_open(21, path, 'OLD', 'READWRITE', ios, msg)
    call korvo_begin_read(s, 21, '(A)', msg)
    call korvo_end_read(s)
    call korvo_endfile(21, ios)
    call expect(ios == 0, 'ENDFILE after the first record')
    call korvo_close(21, 'KEEP', ios)
    n = 0
    open (20, file=path, status='old', action='read')
    do
        read (20, '(A)', iostat=ios)
        if (ios /= 0) exit
        n = n + 1
    end do
    close (20)
    call expect(n == 1, 'gfortran reads the one record that ENDFILE kept')

    call korvo_open(21, path, 'OLD', 'READ', ios, msg)
    call korvo_close(21, 'DELETE', ios)
    inquire (file=path, exist=exists)
    call expect(ios == 0 .and. .not. exists, 'CLOSE with STATUS=''DELETE'' removes the file')

    call korvo_open(22, path, 'OLD', 'READ', ios, msg)
    call expect(ios == 175 .and. msg == 'Cannot find OLD file', 'OPEN of a missing OLD file: ' // trim(msg))

    call korvo_io_finish()
    if (failures /= 0) error stop 1
    print '(A)', 'OPEN, READ, ENDFILE and CLOSE agree with gfortran'

contains

    subroutine expect(ok, what)
        logical, intent(in) :: ok
        character(len=*), intent(in) :: what
        if (ok) then
            print '(2A)', 'ok: ', what
        else
            print '(2A)', 'FAILED: ', what
            failures = failures + 1
        end if
    end subroutine

end program compare_units
