# Sourced by the benchmark scripts. flushed_rows FILE waits for the game to write its next rows
# to its --trace file (whole rows, every half second) and prints the ticks written by then and
# the time: a tick rate from two such points is exact to the polling step, start-up left out.
flushed_rows() {
  local file=$1 size
  size=$(stat -c %s "$file")
  for _ in $(seq 400); do
    [ "$(stat -c %s "$file")" != "$size" ] && break
    sleep 0.005
  done
  echo "$(($(wc -l <"$file") - 1)) $(date +%s.%N)"
}
