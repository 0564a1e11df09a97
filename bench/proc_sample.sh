# Sourced by the window benchmarks: a process's CPU time and wake-ups over an interval.

# Nanoseconds on a CPU, all threads together (/proc/<pid>/stat would count in 10 ms ticks).
cpu_ns() { cat /proc/"$1"/task/*/schedstat | awk '{ s += $1 } END { printf "%d", s }'; }
status_field() { awk -v k="$2:" '$1 == k { print $2 }' "/proc/$1/status"; }
# Voluntary context switches of every thread together: each one is a wake-up from a wait.
wakeup_count() { cat /proc/"$1"/task/*/status | awk '$1 == "voluntary_ctxt_switches:" { s += $2 } END { printf "%d", s }'; }

# Watches process $1 for $2 seconds; sets cpu (ns), wakeups (voluntary context switches of
# every thread) and elapsed (seconds, fractional).
sample_interval() {
  local c0 w0 t0 t1
  c0=$(cpu_ns "$1")
  w0=$(wakeup_count "$1")
  t0=$(date +%s.%N)
  sleep "$2"
  cpu=$(($(cpu_ns "$1") - c0))
  wakeups=$(($(wakeup_count "$1") - w0))
  t1=$(date +%s.%N)
  elapsed=$(awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }')
}
