#!/usr/bin/env bash
# Writes the packages' README.txt from README.md, so that the two cannot
# drift: the title with the version, then every part of README.md between a
# line "<!-- README.txt -->" and the next "<!-- /README.txt -->", as plain
# text for Notepad: headings underlined, code blocks indented, a table as its
# first header cell and each row a term with its text indented below it,
# images, links' targets and Markdown's marks left out.
#   packaging/readme-text.sh README_MD VERSION_TEXT >README.txt
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: $0 README_MD VERSION_TEXT" >&2; exit 2; }

awk -v version="$2" '
function underline(text, mark,   line) {
  line = text
  gsub(/./, mark, line)
  return text "\n" line
}
function plain(text,   link) {
  gsub(/!\[[^]]*\]\([^)]*\)/, "", text)
  while (match(text, /\[[^]]*\]\([^)]*\)/)) {
    link = substr(text, RSTART + 1, RLENGTH - 1)
    sub(/\]\(.*/, "", link)
    text = substr(text, 1, RSTART - 1) link substr(text, RSTART + RLENGTH)
  }
  gsub(/`/, "", text)
  gsub(/\*\*/, "", text)
  return text
}
# Words of TEXT in lines of at most 78 characters, each after INDENT.
function wrapped(text, indent,   words, count, i, line, result) {
  count = split(text, words, " ")
  line = indent
  for (i = 1; i <= count; i++) {
    if (line != indent && length(line) + 1 + length(words[i]) > 78) {
      result = result line "\n"
      line = indent
    }
    line = (line == indent) ? line words[i] : line " " words[i]
  }
  return result line
}
function emit(text) {
  if (text == "") {
    if (!blank) print ""
    blank = 1
  } else {
    print text
    blank = 0
  }
}
function first_cell(row,   cells) {
  split(row, cells, "|")
  sub(/^ +/, "", cells[2])
  sub(/ +$/, "", cells[2])
  return plain(cells[2])
}
function table_row(row,   cells, count, i, rest) {
  count = split(row, cells, "|")
  for (i = 3; i < count; i++) rest = rest " " plain(cells[i])
  emit("  " first_cell(row))
  emit(wrapped(rest, "      "))
}
NR == 1 {
  if ($0 !~ /^# /) { print "readme-text: the first line is not a title" > "/dev/stderr"; failed = 1; exit }
  emit(underline(substr($0, 3) " " version, "="))
  emit("")
  next
}
/^<!-- README\.txt -->$/ { if (inside) { opened_twice = 1 }; inside = 1; parts++; next }
/^<!-- \/README\.txt -->$/ { if (!inside) { closed_twice = 1 }; inside = 0; emit(""); next }
!inside { next }
/^```/ { code = !code; next }
code { emit("    " $0); next }
/^\|[-| :]+\|$/ { emit(first_cell(header) ":"); header = ""; next }
/^\|/ { if (header != "") table_row(header); header = $0; next }
header != "" { table_row(header); header = "" }
/^## / { emit(underline(plain(substr($0, 4)), "-")); next }
/^### / { emit(underline(plain(substr($0, 5)), "~")); next }
{ emit(plain($0)) }
END {
  if (failed) exit 1
  if (header != "") table_row(header)
  if (parts == 0 || inside || opened_twice || closed_twice) {
    print "readme-text: the README.txt marks of the README do not pair up" > "/dev/stderr"
    exit 1
  }
}
' "$1"
