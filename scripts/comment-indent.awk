# Reads C and C++ sources and prints FILE:LINE: TEXT for every continuation
# line of a /* */ comment whose indentation is not made of tabs: the line that
# opens the comment is indented by T tabs, so each line after it must start
# with T tabs, and may have spaces (for alignment) only after them.  Exits 1
# when it printed anything.  Strings are skipped; character literals holding
# a comment opener are not (the sources have none).  Used by scripts/test.
BEGIN { TABS = "\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t" }
FNR == 1 { inside = 0 }
{
	line = $0
	match(line, /^[ \t]*/)
	ws = substr(line, 1, RLENGTH)
	if (inside && line ~ /[^ \t]/) {
		if (index(ws, " \t") > 0 || substr(ws, 1, tabs) != substr(TABS, 1, tabs)) {
			print FILENAME ":" FNR ": " substr(line, RLENGTH + 1, 60)
			bad++
		}
	}
	s = line
	gsub(/"(\\.|[^"\\])*"/, "\"\"", s)
	while (1) {
		if (inside) {
			j = index(s, "*/")
			if (j == 0) break
			inside = 0
			s = substr(s, j + 2)
		} else {
			j = index(s, "/*")
			k = index(s, "//")
			if (j == 0 || (k > 0 && k < j)) break
			inside = 1
			match(ws, /^\t*/)
			tabs = RLENGTH
			s = substr(s, j + 2)
		}
	}
}
END { exit bad > 0 }
