#!/bin/sh
# Runs a test in a namespace of its own where /etc/resolv.conf is the given file and the network
# is a private loopback: the real resolver of the C library, pointed at the test's name server.
# usage: in_resolver_namespace.sh <resolv.conf> <command>...
conf=$1
shift
if ! unshare --user --map-root-user --mount --net true 2>/dev/null; then
    echo "skipped: this machine allows no user namespaces"
    exit 77
fi
exec unshare --user --map-root-user --mount --net sh -c 'mount --bind "$0" /etc/resolv.conf && exec "$@"' "$conf" "$@"
