#!/usr/bin/env bash
# Two network namespaces joined by a veth pair, for the cast end-to-end test:
# the app at 192.0.2.1 and the renderer at 192.0.2.2 (TEST-NET-1 addresses
# that exist only there). Each side has multicast on and a route for
# 239.0.0.0/8 and nothing else, so no traffic can leave the machine. The
# veth ends are created straight inside the namespaces.
#   netns.sh up TAG | down TAG   (TAG: up to 8 letters or digits)
set -euo pipefail
cmd="$1"
tag="$2"
app="kc-app-$tag"
rnd="kc-rnd-$tag"
va="kca$tag"
vr="kcr$tag"
case "$cmd" in
  up)
    ip netns add "$app"
    ip netns add "$rnd"
    ip link add "$va" netns "$app" type veth peer name "$vr" netns "$rnd"
    for side in "$app $va 192.0.2.1" "$rnd $vr 192.0.2.2"; do
      read -r ns dev addr <<<"$side"
      ip -n "$ns" link set lo up
      ip -n "$ns" link set "$dev" multicast on up
      ip -n "$ns" addr add "$addr/24" dev "$dev"
      ip -n "$ns" route add 239.0.0.0/8 dev "$dev"
    done
    ;;
  down)
    ip netns del "$app" 2>/dev/null || true
    ip netns del "$rnd" 2>/dev/null || true
    ;;
  *)
    echo "usage: $0 up|down TAG" >&2
    exit 2
    ;;
esac
