# The demo's --gateway part, sourced by scripts/demo.sh once the programs
# are built: a Dovecot of its own on loopback (a test CA made with openssl,
# one user), orvantide-service collecting that mailbox with --collect, the
# client logged in with its push tunnel open; a mail appended to the IMAP
# mailbox arrives by push in the client's Maildir.

# Prints a loopback port that is free now.
free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

start_demo_dovecot() {
  local dir=$1 internal login
  mkdir -p "$dir/run" "$dir/home"
  chmod 755 "$dir"
  openssl req -x509 -newkey rsa:2048 -nodes -keyout "$dir/ca.key" -out "$dir/ca.crt" -days 2 \
    -subj /CN=OrvantideDemoCA 2>/dev/null
  openssl req -newkey rsa:2048 -nodes -keyout "$dir/server.key" -out "$dir/server.csr" \
    -subj /CN=localhost 2>/dev/null
  echo "subjectAltName=DNS:localhost,IP:127.0.0.1" >"$dir/san.ext"
  openssl x509 -req -in "$dir/server.csr" -CA "$dir/ca.crt" -CAkey "$dir/ca.key" \
    -CAcreateserial -out "$dir/server.crt" -days 2 -extfile "$dir/san.ext" 2>/dev/null
  if [ "$(id -u)" -eq 0 ]; then
    internal=dovecot login=dovenull
    chown dovecot:dovecot "$dir/home"
  else
    internal=$(id -un) login=$(id -un)
  fi
  echo "bob:{PLAIN}bob-secret" >"$dir/passwd"
  imap=$(free_port) imaps=$(free_port)
  cat >"$dir/dovecot.conf" <<CONF
base_dir = $dir/run
state_dir = $dir/run
log_path = $dir/dovecot.log
protocols = imap
listen = 127.0.0.1
ssl = yes
ssl_cert = <$dir/server.crt
ssl_key = <$dir/server.key
disable_plaintext_auth = no
default_internal_user = $internal
default_internal_group = $internal
default_login_user = $login
first_valid_uid = 0
passdb {
  driver = passwd-file
  args = scheme=PLAIN $dir/passwd
}
userdb {
  driver = static
  args = uid=$internal gid=$internal home=$dir/home/%u
}
mail_location = maildir:~/Maildir
service imap-login {
  chroot =
  inet_listener imap {
    port = $imap
  }
  inet_listener imaps {
    port = $imaps
  }
}
service anvil {
  chroot =
}
CONF
  /usr/sbin/dovecot -F -c "$dir/dovecot.conf" &
  dovecot_pid=$!
  for _ in $(seq 100); do
    python3 -c "import socket; socket.create_connection(('127.0.0.1', $imaps))" 2>/dev/null && break
    sleep 0.1
  done
}

run_gateway_demo() {
  if [ ! -x /usr/sbin/dovecot ]; then
    echo "the --gateway part needs Dovecot (apt-get install dovecot-imapd)" >&2
    exit 1
  fi
  dovecot_pid=
  trap 'stop_pids $client_pid $service_pid $dovecot_pid' EXIT
  # Dovecot's own users must reach its files: a directory of its own.
  local servers
  servers=$(mktemp -d /tmp/orvantide-dovecot.XXXXXX)
  echo "== a Dovecot of its own on loopback, with a test CA (files in $servers)"
  start_demo_dovecot "$servers"
  echo "   IMAP with STARTTLS on 127.0.0.1:$imap, IMAP over TLS on 127.0.0.1:$imaps, user bob"
  local data=(--data "$work/service")
  echo "== the service gets a user 'demo' whose mailbox account is bob's at that Dovecot"
  echo "demo-password" | "$service" user add demo "${data[@]}"
  echo "bob-secret" | "$service" account add demo bob@mail.test --name 自己的 --login bob \
    --receive localhost --receive-port "$imaps" --receive-ssl 1 --protocol imap \
    --send localhost "${data[@]}"
  echo "== orvantide-service collects the users' mailboxes (--collect --ca-file)"
  start_demo_service "$work" --collect --ca-file "$servers/ca.crt"
  write_site_xml "$work/client"
  echo "== the service logs in to bob's mailbox (IMAP over TLS, the test CA)"
  for _ in $(seq 700); do
    grep -q "collect demo account 1 .*mailbox open" "$work/service/service.log" && break
    sleep 0.1
  done
  grep "collect demo" "$work/service/service.log" | sed 's/^/   /'
  echo "== the client logs in as 'demo' and opens its push tunnel"
  echo "demo-password" | build/demo/orvantide-demo --dir "$work/client" --user demo --login \
    --seconds 8 >/dev/null &
  client_pid=$!
  for _ in $(seq 100); do
    grep -q "tunnel: open for demo" "$work/service/service.log" 2>/dev/null && break
    sleep 0.1
  done
  "$service" account list demo "${data[@]}" | sed 's/^/   /'
  echo "== a mail is appended to bob's INBOX at Dovecot (IMAP APPEND)"
  python3 - "$imap" "$servers/ca.crt" <<'PY'
import imaplib, ssl, sys
c = imaplib.IMAP4("127.0.0.1", int(sys.argv[1]))
c.starttls(ssl.create_default_context(cafile=sys.argv[2]))
c.login("bob", "bob-secret")
c.append("INBOX", None, None, "From: 王五 <wang@example.org>\r\nTo: bob@mail.test\r\n"
         "Subject: 推送到了吗?\r\nDate: Sat, 2 Jan 2027 10:00:00 +0800\r\n"
         "Content-Type: text/plain; charset=utf-8\r\n\r\n从邮箱服务器推送过来的邮件。\r\n".encode())
c.logout()
PY
  local start=$SECONDS maildir="$work/client/mail/墨隼"
  for _ in $(seq 100); do
    [ -n "$(find "$maildir/new" "$maildir/cur" -type f 2>/dev/null)" ] && break
    sleep 0.05
  done
  echo "== it came by push into the client's Maildir (within $((SECONDS - start)) s):"
  show_maildir "$maildir"
  wait "$client_pid" || true
  client_pid=
  echo "== the service's log"
  sed 's/^/   /' "$work/service/service.log"
}
