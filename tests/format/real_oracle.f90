! Writes each value of its input with the format given beside it, the way
! another compiler's runtime edits it.  One case a line:
!   column 1      the kind, 4 or 8
!   columns 3-18  the bit pattern in hexadecimal (a single in 11-18)
!   from column 20 the format
! One line of output a case: the record written, or "ERROR" and the IOSTAT=
! code.
program real_oracle
  use, intrinsic :: iso_fortran_env, only: real32, real64, int32, int64
  implicit none
  character(len=1000) :: line, fmt
  character(len=900) :: out
  integer :: ios
  integer(int64) :: bits8
  integer(int32) :: bits4
  real(real64) :: x8
  real(real32) :: x4

  do
    read (*, '(A)', iostat=ios) line
    if (ios /= 0) exit
    fmt = line(20:)
    if (line(1:1) == '8') then
      read (line(3:18), '(Z16)') bits8
      x8 = transfer(bits8, x8)
      write (out, fmt, iostat=ios) x8
    else
      read (line(11:18), '(Z8)') bits4
      x4 = transfer(bits4, x4)
      write (out, fmt, iostat=ios) x4
    end if
    if (ios /= 0) then
      write (*, '(A,I0)') 'ERROR ', ios
    else
      write (*, '(A)') trim(out)
    end if
  end do
end program real_oracle
