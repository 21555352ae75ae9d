# The environment the sanitizer build's tests run in; sourced by scripts/test.sh.
# shellcheck shell=bash
sanitizers=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# Every report fails the process that made it; leaks are checked when a process ends.
export ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=1:strict_init_order=1:verify_asan_link_order=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$sanitizers/lsan.supp"

# SDL loads Mesa's OpenGL driver and EGL loader for its window and unloads them when it
# stops. What they keep is then pointed to only from the globals of libraries no longer
# there, so it looks leaked, in stacks whose frames cannot even be named. Loaded from the
# start instead, they stay until the process ends, as in any program that keeps OpenGL, and
# what they keep stays reachable. (They replace no function of AddressSanitizer's, which is
# why its check that it comes first among the libraries is off above.)
multiarch=$(gcc -print-multiarch)
preload=()
for library in "/usr/lib/$multiarch/dri/swrast_dri.so" "/usr/lib/$multiarch/libEGL_mesa.so.0"; do
  if [ -e "$library" ]; then
    preload+=("$library")
  fi
done
LD_PRELOAD=$(IFS=:; echo "${preload[*]}")
export LD_PRELOAD
