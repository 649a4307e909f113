#!/usr/bin/env python3
"""Writes the help documents that the Help menu opens (resources/docs/):
the user guides in English and German and the licence text, as small
one-font PDF files. Run it again after changing a text."""
import os
import sys

DOCS = {
    "SB_Meshwright_EN001.pdf": ("Meshwright - User guide", [
        "Meshwright plans wireless mesh networks of stationary radio nodes.",
        "",
        "1. Network configuration: the tree on the left lists the networks",
        "   of the project and their nodes. Select a network or a node to",
        "   edit its name, serial number, building type and aggregation flag.",
        "2. Placing nodes: double-click on the planning map. A new node gets",
        "   the serial number of its position plus one and a default name.",
        "3. Deleting: right-click a node or network in the tree, or press Del.",
        "4. Projects: File > New, Open, Save and Save As. Projects end in .mwp.",
        "5. Language: Language > English or Deutsch switches every text.",
        "6. F5 reloads the map.",
    ]),
    "SB_Meshwright_DE001.pdf": ("Meshwright - Benutzerhandbuch", [
        "Meshwright plant drahtlose Maschennetze ortsfester Funkknoten.",
        "",
        "1. Netzwerkkonfiguration: Der Baum links zeigt die Netzwerke des",
        "   Projekts und ihre Knoten. Waehlen Sie ein Netzwerk oder einen",
        "   Knoten, um Name, Seriennummer, Gebaeudetyp und Aggregation zu",
        "   bearbeiten.",
        "2. Knoten setzen: Doppelklick auf die Planungskarte. Ein neuer Knoten",
        "   erhaelt als Seriennummer seine Position plus eins und einen Namen.",
        "3. Loeschen: Rechtsklick auf Knoten oder Netzwerk im Baum, oder Entf.",
        "4. Projekte: Datei > Neu, Oeffnen, Speichern, Speichern unter (.mwp).",
        "5. Sprache: Sprache > English oder Deutsch schaltet alle Texte um.",
        "6. F5 laedt die Karte neu.",
    ]),
    "Licence-de-en-fr.pdf": ("Meshwright - Lizenz / Licence / Licence", [
        "Copyright (c) Velmora AG. Alle Rechte vorbehalten.",
        "Die Nutzung ist nur im Rahmen des mit der Velmora AG geschlossenen",
        "Vertrags gestattet.",
        "",
        "Copyright (c) Velmora AG. All rights reserved.",
        "Use is permitted only under the agreement made with Velmora AG.",
        "",
        "Copyright (c) Velmora AG. Tous droits reserves.",
        "L'utilisation n'est autorisee que dans le cadre du contrat conclu",
        "avec Velmora AG.",
    ]),
}


def escape(text):
    return text.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)")


def pdf(title, lines):
    content = ["BT", "/F1 16 Tf", "72 770 Td", "(%s) Tj" % escape(title), "/F1 11 Tf", "0 -30 Td"]
    for line in lines:
        content.append("(%s) Tj" % escape(line))
        content.append("0 -16 Td")
    content.append("ET")
    stream = "\n".join(content).encode("latin-1")
    objects = [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R "
        b"/Resources << /Font << /F1 5 0 R >> >> >>",
        b"<< /Length %d >>\nstream\n" % len(stream) + stream + b"\nendstream",
        b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    ]
    out = bytearray(b"%PDF-1.4\n")
    offsets = []
    for number, body in enumerate(objects, start=1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % number + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for offset in offsets:
        out += b"%010d 00000 n \n" % offset
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    return bytes(out)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "resources", "docs")
    os.makedirs(folder, exist_ok=True)
    for name, (title, lines) in DOCS.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(pdf(title, lines))


if __name__ == "__main__":
    main()
