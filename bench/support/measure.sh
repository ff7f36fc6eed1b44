# Sourced by the whole-process benchmark scripts.
# measure COMMAND...: of three runs, the best elapsed seconds and the peak resident kilobytes of that run
# (/usr/bin/time -v), printed as "SECONDS KB".
measure() {
  local best= best_kb=
  for _ in 1 2 3; do
    local report seconds kb
    report=$(/usr/bin/time -v "$@" 2>&1 >/dev/null)
    seconds=$(awk -F': ' '/Elapsed \(wall clock\)/ {n = split($2, p, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + p[i]; print s}' <<<"$report")
    kb=$(awk -F': ' '/Maximum resident set size/ {print $2}' <<<"$report")
    if [ -z "$best" ] || [ "$(echo "$seconds < $best" | bc -l)" = 1 ]; then
      best=$seconds best_kb=$kb
    fi
  done
  echo "$best $best_kb"
}
