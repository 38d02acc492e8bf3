"""Reads a PDB file with gemmi and prints what it found, one atom a line:
chain, residue name, residue number, atom name, x, y, z (tab-separated)."""
import sys

import gemmi

structure = gemmi.read_structure(sys.argv[1])
for chain in structure[0]:
    for residue in chain:
        for atom in residue:
            print("\t".join([chain.name, residue.name, str(residue.seqid.num), atom.name,
                             "%.3f" % atom.pos.x, "%.3f" % atom.pos.y, "%.3f" % atom.pos.z]))
