! The peer of the item input benchmark: READ of 1,000,000 items from a
! CHARACTER(32) array internal file under the format given as the first
! argument (1: (E24.16), 2: (RU,E24.16), 3: (I12)), timed by the program
! itself; prints the nanoseconds per item.
program item_input_peer
  implicit none
  integer, parameter :: n = 1000000
  character(len=32), allocatable :: rec(:)
  real(8), allocatable :: x(:)
  integer, allocatable :: k(:)
  character(len=8) :: arg
  integer :: which, i, rounds, r
  integer(8) :: t0, t1, rate, best
  real(8) :: sum
  call get_command_argument(1, arg)
  read (arg, *) which
  allocate (rec(n), x(n), k(n))
  do i = 1, n
    if (which == 3) then
      write (rec(i), '(I12)') int(mod(int(i, 8) * 2654435761_8, 2000000000_8), 4) - 1000000000
    else
      write (rec(i), '(ES24.16)') (real(i, 8) * 0.7310585786300049d0) ** 3 / 7.0d0
    end if
  end do
  rounds = 5
  best = huge(best)
  sum = 0
  do r = 1, rounds
    call system_clock(t0, rate)
    select case (which)
    case (1)
      read (rec, '(E24.16)') x
    case (2)
      read (rec, '(RU,E24.16)') x
    case default
      read (rec, '(I12)') k
    end select
    call system_clock(t1)
    best = min(best, t1 - t0)
    sum = sum + x(n) + k(n)
  end do
  write (*, '(F0.2)') real(best, 8) * 1.0d9 / real(rate, 8) / n
  if (sum > 1.0d300) print *, sum
end program item_input_peer
