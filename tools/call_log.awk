# The call-log job as far as awk can do it: reads hivasok.txt, writes the
# same percek.txt, prints the counts and minute sums, and the charge in
# awk's own floating point. For comparison with the program's speed.
#
#   mawk -f call_log.awk hivasok.txt
BEGIN { RS = "\r\n" }
NR % 2 == 1 {
  start = $1 * 3600 + $2 * 60 + $3
  finish = $4 * 3600 + $5 * 60 + $6
  next
}
{
  number = substr($0, 1, 10)
  seconds = finish - start
  if (seconds < 0) seconds += 86400
  minutes = int((seconds + 59) / 60)
  printf "%d %s\r\n", minutes, number > "percek.txt"
  prefix = substr(number, 1, 2)
  mobile = prefix == "39" || prefix == "41" || prefix == "71"
  if (start >= 25200 && start <= 64800) {
    peak++
    charge += minutes * (mobile ? 69.175 : 30)
  }
  if (mobile) mobileMinutes += minutes; else landlineMinutes += minutes
  calls++
}
END {
  printf "peak calls: %d\r\noff-peak calls: %d\r\n", peak, calls - peak
  printf "mobile minutes: %d\r\nlandline minutes: %d\r\n", mobileMinutes, landlineMinutes
  printf "charge: %.2f\r\n", charge
}
