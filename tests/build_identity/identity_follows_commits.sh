#!/bin/sh
# Usage: identity_follows_commits.sh CMAKE IDENTITY_SCRIPT
set -u
CMAKE=$1
SCRIPT=$2
command -v git >/dev/null || { echo "SKIP: no git"; exit 77; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

identity() {
    "$CMAKE" -DSOURCE_DIR="$WORK/repo" -DOUTPUT="$WORK/identity.h" -DVERSION=9.9.9 "-DCOMPILER=GNU 1.0" \
        -P "$SCRIPT" || fail "the identity script failed"
    sed -n 's/^#define VELMOR_BUILD_IDENTITY "\(.*\)"$/\1/p' "$WORK/identity.h"
}
commit() {
    echo "$1" > "$WORK/repo/file"
    git -C "$WORK/repo" add file && git -C "$WORK/repo" -c user.name=t -c user.email=t@t commit -qm "$1" ||
        fail "git commit"
    git -C "$WORK/repo" rev-parse HEAD
}

mkdir "$WORK/repo" && git -C "$WORK/repo" init -q || fail "git init"
outside=$(identity)
[ "$outside" = "velmor-corvane 9.9.9 GNU 1.0" ] || fail "outside any commit: '$outside'"

first=$(commit one)
[ "$(identity)" = "velmor-corvane 9.9.9 git $first GNU 1.0" ] || fail "first commit: '$(identity)'"

# Refs packed, then a new commit: the identity must name the new one, not the packed one.
git -C "$WORK/repo" pack-refs --all || fail "git pack-refs"
second=$(commit two)
[ "$(identity)" = "velmor-corvane 9.9.9 git $second GNU 1.0" ] || fail "after pack-refs and a commit: '$(identity)'"
git -C "$WORK/repo" pack-refs --all
third=$(commit three)
[ "$(identity)" = "velmor-corvane 9.9.9 git $third GNU 1.0" ] || fail "a commit on packed refs: '$(identity)'"

# An unchanged identity leaves the header alone, so nothing rebuilds.
before=$(stat -c %Y.%N "$WORK/identity.h" 2>/dev/null; ls -i "$WORK/identity.h")
sleep 1
identity >/dev/null
after=$(stat -c %Y.%N "$WORK/identity.h" 2>/dev/null; ls -i "$WORK/identity.h")
[ "$before" = "$after" ] || fail "the header was rewritten though the identity is the same"

echo changed > "$WORK/repo/file"
[ "$(identity)" = "velmor-corvane 9.9.9 git $third-dirty GNU 1.0" ] || fail "a changed tracked file: '$(identity)'"
echo "PASS: the identity follows each commit (packed refs included) and marks a dirty tree"
