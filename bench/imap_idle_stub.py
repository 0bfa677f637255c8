#!/usr/bin/env python3
"""A minimal IMAP server for the gateway benchmark's idle part: takes any
login, offers IDLE, holds an empty INBOX and keeps every connection idling.
Prints "idling N" whenever the number of idling connections changes.

    bench/imap_idle_stub.py PORT
"""
import asyncio
import sys

idling = 0


def report(change):
    global idling
    idling += change
    print(f"idling {idling}", flush=True)


async def serve(reader, writer):
    writer.write(b"* OK [CAPABILITY IMAP4rev1 IDLE] stub ready\r\n")
    in_idle = None
    try:
        while True:
            line = await reader.readline()
            if not line:
                break
            words = line.decode("latin-1").strip().split(" ", 2)
            if in_idle is not None:
                if words[0].upper() == "DONE":
                    writer.write(f"{in_idle} OK idle done\r\n".encode())
                    in_idle = None
                    report(-1)
                continue
            tag, command = words[0], (words[1].upper() if len(words) > 1 else "")
            if command == "CAPABILITY":
                writer.write(b"* CAPABILITY IMAP4rev1 IDLE\r\n")
            elif command == "SELECT":
                writer.write(b"* 0 EXISTS\r\n* OK [UIDVALIDITY 1] ok\r\n* OK [UIDNEXT 1] ok\r\n")
            elif command == "UID":
                writer.write(b"* SEARCH\r\n")
            elif command == "IDLE":
                writer.write(b"+ idling\r\n")
                in_idle = tag
                report(1)
                await writer.drain()
                continue
            writer.write(f"{tag} OK done\r\n".encode())
            await writer.drain()
    finally:
        if in_idle is not None:
            report(-1)
        writer.close()


async def main():
    server = await asyncio.start_server(serve, "127.0.0.1", int(sys.argv[1]), backlog=2048)
    print("ready", flush=True)
    async with server:
        await server.serve_forever()


asyncio.run(main())
