# SPDX-License-Identifier: Apache-2.0
# A straightforward awk conversion of a well-formed ZUR file, the yardstick of bench/run:
# both output files and the seven figures, as zurconvert-cli --vask --date gives them.
# Usage: awk -v out=OUTPUT -f convert.awk SOURCE
BEGIN {
    FS = "\t"; RS = "\r?\n"
    vask = out; date = out "Date.txt"
    printf "# TIME SERIES RECORD\r\n# \r\nNAME\tYEAR\tMONTH\tDAY\tMINUTE\tVALUE\r\n16\t12N\t12N\t12N\t12N\t12N\r\n" > vask
    headers = 0; n = 0; skip = 0; small = 1e13; anysmall = 0; large = 0
}
function days(y, m, d,    a, yy, mm) {   # days from 1 Mar 0000, enough for differences
    a = int((14 - m) / 12); yy = y + 4800 - a; mm = m + 12 * a - 3
    return d + int((153 * mm + 2) / 5) + 365 * yy + int(yy / 4) - int(yy / 100) + int(yy / 400)
}
function stamp(y, m, d, mod) {
    return sprintf("%02d/%02d/%04d %02d:%02d", m, d, y, int(mod / 60), mod % 60)
}
/^#/ { next }
headers < 2 { headers++; next }
$0 == "" { next }
{
    t = $2; y = substr(t, 1, 4); mo = substr(t, 5, 2); d = substr(t, 7, 2)
    h = substr(t, 9, 2) + 0; mi = substr(t, 11, 2) + 0; mod = h * 60 + mi
    flow = $6; v = flow + 0
    printf "U%s.00060\t%s\t%s\t%s\t%d\t%s\r\n", $1, y, mo, d, mod, flow > vask
    if (n == 0) { printf "# %s\r\n# \r\nDATE\tFLOW\r\n", $1 > date; min = v; max = v }
    text = sprintf("%d/%d/%s", mo, d, y)
    if (mod != 0) {
        h12 = h % 12; if (h12 == 0) h12 = 12
        text = text sprintf(" %d:%02d:00 %s", h12, mi, h < 12 ? "AM" : "PM")
    }
    printf "%s\t%s\r\n", text, flow > date
    minute = days(y + 0, mo + 0, d + 0) * 1440 + mod
    if (n > 0) {
        gap = minute - pminute
        if (gap > skip) { skip = gap; start = stamp(py, pmo, pd, pmod); end = stamp(y, mo, d, mod) }
        c = pv - v; if (c < 0) c = -c
        if (c > 0) { anysmall = 1; if (c < small) small = c; if (c > large) large = c }
        if (v < min) min = v; if (v > max) max = v
    }
    pminute = minute; pv = v; py = y; pmo = mo; pd = d; pmod = mod; n++
}
END {
    printf "Records: %d\nLongest Skip in Record: %.15g\nSkip Start: %s\nSkip End: %s\n", n, skip / 1440, start, end
    printf "Smallest Change in Flow: %s\nLargest Change in Flow: %.15g\n", anysmall ? sprintf("%.15g", small) : "", large
    printf "Min Flow: %.15g\nMax Flow: %.15g\n", min, max
}
