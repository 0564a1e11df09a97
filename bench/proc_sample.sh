# Sourced by the window benchmarks: a process's CPU time and wake-ups over an interval.

# Nanoseconds on a CPU, all threads together (/proc/<pid>/stat would count in 10 ms ticks).
cpu_ns() { cat /proc/"$1"/task/*/schedstat | awk '{ s += $1 } END { printf "%d", s }'; }
status_field() { awk -v k="$2:" '$1 == k { print $2 }' "/proc/$1/status"; }

# Watches process $1 for $2 seconds; sets cpu (ns), wakeups (voluntary context switches) and
# elapsed (seconds, fractional).
sample_interval() {
  local c0 w0 t0 t1
  c0=$(cpu_ns "$1")
  w0=$(status_field "$1" voluntary_ctxt_switches)
  t0=$(date +%s.%N)
  sleep "$2"
  cpu=$(($(cpu_ns "$1") - c0))
  wakeups=$(($(status_field "$1" voluntary_ctxt_switches) - w0))
  t1=$(date +%s.%N)
  elapsed=$(awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }')
}
