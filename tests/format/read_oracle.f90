! The reading oracle of the differential test of item input: each line of
! standard input holds an item kind (columns 1-2), a format (3-66), the
! length of a record (67-72) and the record (from 73).  For each line the
! program reads the record under the format into an item of that kind and
! prints whether the READ failed (1) or not (0) and the item's value (the
! bit pattern of a real in hexadecimal).
program read_oracle
  implicit none
  character(len=8192) :: line
  character(len=64) :: fmt
  character(len=:), allocatable :: rec
  character(len=2) :: kind
  integer :: ios, n, status
  integer(1) :: i1
  integer(2) :: i2
  integer(4) :: i4
  integer(8) :: i8
  logical(4) :: l4
  real(4) :: r4
  real(8) :: r8
  do
    read (*, '(A)', iostat=status) line
    if (status /= 0) exit
    kind = line(1:2)
    fmt = line(3:66)
    read (line(67:72), '(I6)') n
    rec = line(73:72 + n)
    select case (kind)
    case ('i1')
      i1 = 85
      read (rec, fmt, iostat=ios) i1
      write (*, '(I0,1X,I0)') merge(1, 0, ios /= 0), i1
    case ('i2')
      i2 = 85
      read (rec, fmt, iostat=ios) i2
      write (*, '(I0,1X,I0)') merge(1, 0, ios /= 0), i2
    case ('i4')
      i4 = 85
      read (rec, fmt, iostat=ios) i4
      write (*, '(I0,1X,I0)') merge(1, 0, ios /= 0), i4
    case ('i8')
      i8 = 85
      read (rec, fmt, iostat=ios) i8
      write (*, '(I0,1X,I0)') merge(1, 0, ios /= 0), i8
    case ('l4')
      l4 = .false.
      read (rec, fmt, iostat=ios) l4
      write (*, '(I0,1X,I0)') merge(1, 0, ios /= 0), merge(1, 0, l4)
    case ('r4')
      r4 = 7.0
      read (rec, fmt, iostat=ios) r4
      write (*, '(I0,1X,Z8.8)') merge(1, 0, ios /= 0), transfer(r4, 0_4)
    case default
      r8 = 7.0d0
      read (rec, fmt, iostat=ios) r8
      write (*, '(I0,1X,Z16.16)') merge(1, 0, ios /= 0), transfer(r8, 0_8)
    end select
  end do
end program read_oracle
