! The statements of the peer suite, compiled by each Fortran compiler:
!   peers ROW N INPUT OUTPUT
! reads its input (values or texts) from INPUT, runs the row's statement once
! to warm up and once timed, prints the nanoseconds per item of the timed
! run and writes what the statement produced (texts or values) to OUTPUT.
program peers
  use iso_c_binding, only: c_int64_t
  implicit none
  interface
    function now_ns() bind(c, name='peer_now_ns')
      import :: c_int64_t
      integer(c_int64_t) :: now_ns
    end function now_ns
  end interface
  character(len=32), allocatable :: texts(:)
  real(8), allocatable :: d(:)
  integer(4), allocatable :: iv(:)
  character(len=8) :: row
  character(len=16) :: count_arg
  character(len=4096) :: in_path, out_path
  integer :: n, u
  integer(c_int64_t) :: t0, t1

  call get_command_argument(1, row)
  call get_command_argument(2, count_arg)
  call get_command_argument(3, in_path)
  call get_command_argument(4, out_path)
  read (count_arg, *) n
  allocate (texts(n))

  select case (row)
  case ('a', 'b', 'c')
    allocate (d(n))
    open (newunit=u, file=trim(in_path), access='stream', form='unformatted', status='old')
    read (u) d
    close (u)
    call write_reals(row)
    t0 = now_ns()
    call write_reals(row)
    t1 = now_ns()
    call put_texts()
  case ('d')
    allocate (iv(n))
    open (newunit=u, file=trim(in_path), access='stream', form='unformatted', status='old')
    read (u) iv
    close (u)
    write (texts, '(I12)') iv
    t0 = now_ns()
    write (texts, '(I12)') iv
    t1 = now_ns()
    call put_texts()
  case ('e', 'f')
    allocate (d(n))
    call get_texts()
    call read_reals(row)
    t0 = now_ns()
    call read_reals(row)
    t1 = now_ns()
    open (newunit=u, file=trim(out_path), access='stream', form='unformatted', status='replace')
    write (u) d
    close (u)
  case ('g')
    allocate (iv(n))
    call get_texts()
    read (texts, '(I12)') iv
    t0 = now_ns()
    read (texts, '(I12)') iv
    t1 = now_ns()
    open (newunit=u, file=trim(out_path), access='stream', form='unformatted', status='replace')
    write (u) iv
    close (u)
  case default
    stop 2
  end select
  print '(F0.2)', real(t1 - t0, 8) / n

contains

  subroutine write_reals(r)
    character(len=*), intent(in) :: r
    select case (r)
    case ('a')
      write (texts, '(ES24.16)') d
    case ('b')
      write (texts, '(F20.6)') d
    case default
      write (texts, '(RU,ES24.16)') d
    end select
  end subroutine write_reals

  subroutine read_reals(r)
    character(len=*), intent(in) :: r
    if (r == 'e') then
      read (texts, '(E24.16)') d
    else
      read (texts, '(RU,E24.16)') d
    end if
  end subroutine read_reals

  subroutine put_texts()
    open (newunit=u, file=trim(out_path), access='stream', form='unformatted', status='replace')
    write (u) texts
    close (u)
  end subroutine put_texts

  subroutine get_texts()
    open (newunit=u, file=trim(in_path), access='stream', form='unformatted', status='old')
    read (u) texts
    close (u)
  end subroutine get_texts

end program peers
