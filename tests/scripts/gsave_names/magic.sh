# What each graph file is by its first bytes: %PDF, \x89PNG, JPEG's FF D8 FF,
# an enhanced metafile's header record (type 1, " EMF" at offset 40) or an
# SVG document; "missing" when the file is not there.
for f in "$@"; do
  if [ ! -f "$f" ]; then echo "$f: missing"; continue; fi
  head4=$(head -c 4 "$f" | od -An -tx1 | tr -d ' \n')
  case $head4 in
    25504446) kind=PDF ;;
    89504e47) kind=PNG ;;
    ffd8ff*) kind=JPEG ;;
    01000000) [ "$(head -c 44 "$f" | tail -c 4)" = " EMF" ] && kind=EMF || kind="bytes $head4" ;;
    *) head -c 1024 "$f" | grep -q '<svg' && kind=SVG || kind="bytes $head4" ;;
  esac
  echo "$f: $kind"
done
