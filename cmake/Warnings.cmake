# One place that sets the warnings for every target.
function(kt_set_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow -Wold-style-cast)
endfunction()
