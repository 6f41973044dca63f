! The same statements as the benchmark's, compiled by gfortran: its runtime
! is the peer measured in the same run.
module real_output_peer
  use, intrinsic :: iso_c_binding
  implicit none
contains
  subroutine peer_write(which, values, n, buffer) bind(C, name="peer_write")
    integer(c_int), value :: which
    integer(c_int64_t), value :: n
    real(c_double), intent(in) :: values(n)
    type(c_ptr), value :: buffer
    character(len=32), pointer :: records(:)
    call c_f_pointer(buffer, records, [n])
    select case (which)
    case (0)
      write (records, '(ES24.16)') values
    case (1)
      write (records, '(F20.6)') values
    case default
      write (records, '(RU,ES24.16)') values
    end select
  end subroutine peer_write
end module real_output_peer
