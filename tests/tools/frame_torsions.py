"""Circular means of a structure's backbone torsions in the frame's own definitions.

Usage: frame_torsions.py PDB

Over every step i -> i+1 of consecutive residues of a chain:
  eps   C2'(i)-C3'(i)-O3'(i)-P(i+1)
  zeta  C3'(i)-O3'(i)-P(i+1)-O5'(i+1)
  alpha O3'(i)-P(i+1)-O5'(i+1)-C5'(i+1)
  beta  P(i+1)-O5'(i+1)-C5'(i+1)-C4'(i+1)
  gam   O5'(i+1)-C5'(i+1)-C4'(i+1)-O4'(i+1)
and over every residue the sugar torsions chi C8/C6-N9/N1-C1'-C2', v1
N9/N1-C1'-C2'-C3', v2 C1'-C2'-C3'-O3'. Prints per torsion a line
"name<TAB>count<TAB>mean" with the mean on 0..360 to two decimals.
"""

import math
import sys

import gemmi

NUCLEOTIDES = {"DA", "DC", "DG", "DT", "A", "C", "G", "U"}


def main(path):
    st = gemmi.read_structure(path)
    values = {k: [] for k in ("eps", "zeta", "alpha", "beta", "gam", "chi", "v1", "v2")}

    def at(res, name):
        a = res.find_atom(name, "*")
        if a is None and name == "O4'":
            a = res.find_atom("O1'", "*")
        return None if a is None else a.pos

    def add(kind, points):
        if all(p is not None for p in points):
            values[kind].append(math.degrees(gemmi.calculate_dihedral(*points)))

    for chain in st[0]:
        residues = [r for r in chain if r.name.strip() in NUCLEOTIDES]
        for i, r in enumerate(residues):
            purine = r.name.strip()[-1] in "AG"
            n = at(r, "N9" if purine else "N1")
            c = at(r, "C8" if purine else "C6")
            add("chi", [c, n, at(r, "C1'"), at(r, "C2'")])
            add("v1", [n, at(r, "C1'"), at(r, "C2'"), at(r, "C3'")])
            add("v2", [at(r, "C1'"), at(r, "C2'"), at(r, "C3'"), at(r, "O3'")])
            if i + 1 == len(residues) or residues[i + 1].seqid.num != r.seqid.num + 1:
                continue
            q = residues[i + 1]
            add("eps", [at(r, "C2'"), at(r, "C3'"), at(r, "O3'"), at(q, "P")])
            add("zeta", [at(r, "C3'"), at(r, "O3'"), at(q, "P"), at(q, "O5'")])
            add("alpha", [at(r, "O3'"), at(q, "P"), at(q, "O5'"), at(q, "C5'")])
            add("beta", [at(q, "P"), at(q, "O5'"), at(q, "C5'"), at(q, "C4'")])
            add("gam", [at(q, "O5'"), at(q, "C5'"), at(q, "C4'"), at(q, "O4'")])
    for kind, vs in values.items():
        s = sum(math.sin(math.radians(v)) for v in vs)
        c = sum(math.cos(math.radians(v)) for v in vs)
        mean = math.degrees(math.atan2(s, c)) % 360.0
        print("%s\t%d\t%.2f" % (kind, len(vs), mean))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
