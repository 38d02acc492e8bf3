"""Geometry checks of nucleic-acid models against the CCP4 monomer library.

Usage: ccp4_model_check.py MONOMER_DIR REFERENCE_PDB MODEL_PDB...

Reads every file with gemmi, maps this system's names onto the dictionary's
(ring oxygen O1' -> O4', OA/OB -> OP1/OP2, residue names without their 5'/3'
marks, RNA names without the chemistry letter) and checks, per file:

  read       gemmi reads every ATOM line of the file
  chirality  the chiral volumes at C1', C3' and C4' have the dictionary's signs
  link       every O3'(i)-P(i+1) is 1.607 +- 0.05 A
  naming     ((O5'-P) x (OP1-P)) . (P-O3'(i-1)) < 0 at every linked phosphate
  contacts   no two heavy atoms of different residues that are neither bonded
             nor share a bonded neighbour are closer than 2.2 A
  torsions   at least 80 % of each of alpha, beta, gamma, delta, epsilon, zeta
             and chi within 45 degrees of its circular mean on the reference
  bonds      the sugar-phosphate bonds have an rms-Z of at most 2.5
and, over the models, that no two of them are the same (models differ).
The reference file gets the same checks (the calibration). Figures that are
reported but not checked: the rms-Z of the sugar-phosphate bond angles, the
worst angle and bond outliers, and the range of C5'-C4'-C3' and C4'-C3'-O3'.

Output: one line per check, tab-separated: file, check, "ok" or "FAIL", detail;
then lines beginning "figure". Exit status 0 when every check holds.
"""

import math
import os
import sys

import gemmi

LINK_O3P = 1.607  # O3'(i)-P(i+1), the dictionary's phosphodiester link
LINK_O3P_ESD = 0.015
LINK_WINDOW = 0.05
CONTACT_LIMIT = 2.2
TORSION_WINDOW = 45.0
TORSION_SHARE = 0.80
BOND_RMSZ_LIMIT = 2.5

SUGAR_PHOSPHATE = {"P", "OP1", "OP2", "O5'", "C5'", "C4'", "O4'", "C3'", "O3'", "C2'", "C1'", "O2'"}
ATOM_NAMES = {"O1'": "O4'", "OA": "OP1", "OB": "OP2", "O1P": "OP1", "O2P": "OP2"}
NUCLEOTIDES = {"DA", "DC", "DG", "DT", "A", "C", "G", "U"}
TORSION_KINDS = ["alpha", "beta", "gamma", "delta", "epsilon", "zeta", "chi"]


def dictionary_name(resname):
    name = resname.strip()
    if len(name) == 3 and name[2] in "53":
        name = name[:2]
    if len(name) == 2 and name[0] == "R":
        name = name[1]
    return name


def is_hydrogen(name):
    return name[0] == "H" or name[0].isdigit()


class ChemComps:
    def __init__(self, monomer_dir):
        self.dir = monomer_dir
        self.comps = {}

    def get(self, name):
        if name not in self.comps:
            path = os.path.join(self.dir, name[0].lower(), name + ".cif")
            doc = gemmi.cif.read(path)
            self.comps[name] = gemmi.make_chemcomp_from_block(doc["comp_" + name])
        return self.comps[name]


class Residue:
    def __init__(self, chain, res, comp_name):
        self.chain = chain
        self.num = res.seqid.num
        self.comp = comp_name
        self.atoms = {}
        for a in res:
            name = a.name
            if is_hydrogen(name):
                continue
            name = ATOM_NAMES.get(name, name)
            self.atoms[name] = a.pos

    def label(self):
        return "%s%d%s" % (self.chain, self.num, self.comp)


def read_file(path):
    """The heavy-atom residues by chain, and the number of atoms gemmi read."""
    st = gemmi.read_structure(path)
    chains = []
    read = 0
    for ch in st[0]:
        residues = []
        for res in ch:
            read += len(res)
            if dictionary_name(res.name) not in NUCLEOTIDES:
                continue
            residues.append(Residue(ch.name, res, dictionary_name(res.name)))
        if residues:
            chains.append(residues)
    return chains, read


def atom_lines(path):
    with open(path) as f:
        return sum(1 for line in f if line.startswith("ATOM") or line.startswith("HETATM"))


def linked(prev, res):
    """True when res follows prev in its chain with an O3'-P bond between them."""
    return prev is not None and res is not None and res.num == prev.num + 1 and "O3'" in prev.atoms and "P" in res.atoms


def torsion(a, b, c, d):
    return math.degrees(gemmi.calculate_dihedral(a, b, c, d))


def circular_mean(values):
    s = sum(math.sin(math.radians(v)) for v in values)
    c = sum(math.cos(math.radians(v)) for v in values)
    return math.degrees(math.atan2(s, c))


def gap(a, b):
    d = abs(a - b) % 360.0
    return 360.0 - d if d > 180.0 else d


def backbone_torsions(chains):
    """Per kind the list of (value, residue label) over all residues."""
    out = {k: [] for k in TORSION_KINDS}
    for residues in chains:
        for i, r in enumerate(residues):
            prev = residues[i - 1] if i > 0 else None
            nxt = residues[i + 1] if i + 1 < len(residues) else None
            at = r.atoms

            def add(kind, points):
                if all(p is not None for p in points):
                    out[kind].append((torsion(*points), r.label()))

            g = at.get
            if linked(prev, r):
                add("alpha", [prev.atoms["O3'"], g("P"), g("O5'"), g("C5'")])
            add("beta", [g("P"), g("O5'"), g("C5'"), g("C4'")])
            add("gamma", [g("O5'"), g("C5'"), g("C4'"), g("C3'")])
            add("delta", [g("C5'"), g("C4'"), g("C3'"), g("O3'")])
            if linked(r, nxt):
                add("epsilon", [g("C4'"), g("C3'"), g("O3'"), nxt.atoms["P"]])
                add("zeta", [g("C3'"), g("O3'"), nxt.atoms["P"], nxt.atoms.get("O5'")])
            if r.comp[-1] in "AG":
                add("chi", [g("O4'"), g("C1'"), g("N9"), g("C4")])
            else:
                add("chi", [g("O4'"), g("C1'"), g("N1"), g("C2")])
    return out


def puckers(residues):
    """The sugar puckers by pseudorotation phase P: north (C3'-endo side, P within
    90 degrees of 0) and south (C2'-endo side), with the circular mean phase of each."""
    ring = ["C4'", "O4'", "C1'", "C2'", "C3'"]
    north, south = [], []
    for r in residues:
        if not all(n in r.atoms for n in ring):
            continue
        p = [r.atoms[n] for n in ring]
        # nu0 = C4'-O4'-C1'-C2', nu1 = O4'-C1'-C2'-C3', ..., nu4 = C3'-C4'-O4'-C1'
        nu = [torsion(p[i % 5], p[(i + 1) % 5], p[(i + 2) % 5], p[(i + 3) % 5]) for i in range(5)]
        y = (nu[4] + nu[1]) - (nu[3] + nu[0])
        x = 2.0 * nu[2] * (math.sin(math.radians(36)) + math.sin(math.radians(72)))
        phase = math.degrees(math.atan2(y, x)) % 360.0
        (north if gap(phase, 0.0) < 90.0 else south).append(phase)

    def mean(vs):
        return "%.0f" % (circular_mean(vs) % 360.0) if vs else "-"

    return "north (C3'-endo side) %d, mean phase %s; south (C2'-endo side) %d, mean phase %s" % (
        len(north), mean(north), len(south), mean(south))


def dictionary_bonds(comp):
    return [(b.id1.atom, b.id2.atom, b.value, b.esd) for b in comp.rt.bonds]


def check_file(path, comps, reference_means, report, figures, torsion_values=None):
    chains, read = read_file(path)
    lines = atom_lines(path)
    name = os.path.basename(path)
    report(name, "read", read == lines and read > 0, "%d of %d atom lines" % (read, lines))

    # Chirality at C1', C3', C4'.
    wrong, tested, missing = [], 0, []
    for residues in chains:
        for r in residues:
            comp = comps.get(r.comp)
            for ch in comp.rt.chirs:
                centre = ch.id_ctr.atom
                if centre not in ("C1'", "C3'", "C4'"):
                    continue
                pts = [r.atoms.get(x) for x in (centre, ch.id1.atom, ch.id2.atom, ch.id3.atom)]
                if any(p is None for p in pts):
                    missing.append("%s:%s" % (r.label(), centre))
                    continue
                tested += 1
                c = pts[0]
                vol = (pts[1] - c).dot((pts[2] - c).cross(pts[3] - c))
                want = 1 if ch.sign == gemmi.ChiralityType.Positive else -1
                if ch.sign == gemmi.ChiralityType.Both:
                    continue
                if vol * want <= 0:
                    wrong.append("%s:%s %.2f" % (r.label(), centre, vol))
    report(name, "chirality", not wrong and not missing,
           "%d centres, wrong %s, missing %s" % (tested, wrong[:8], missing[:8]))

    # The O3'-P links and the phosphate oxygen names.
    bad_links, bad_names, links = [], [], 0
    for residues in chains:
        for i in range(1, len(residues)):
            prev, r = residues[i - 1], residues[i]
            if not linked(prev, r):
                continue
            links += 1
            d = prev.atoms["O3'"].dist(r.atoms["P"])
            if abs(d - LINK_O3P) >= LINK_WINDOW:
                bad_links.append("%s %.3f" % (r.label(), d))
            p, o5, op1 = r.atoms["P"], r.atoms.get("O5'"), r.atoms.get("OP1")
            if o5 is None or op1 is None:
                bad_names.append("%s missing" % r.label())
                continue
            side = (o5 - p).cross(op1 - p).dot(p - prev.atoms["O3'"])
            if not side < 0:
                bad_names.append("%s %.2f" % (r.label(), side))
    report(name, "link", links > 0 and not bad_links,
           "%d links, outside: %s" % (links, bad_links[:8]))
    report(name, "naming", links > 0 and not bad_names,
           "%d phosphates, wrong: %s" % (links, bad_names[:8]))

    # Bond graph: dictionary bonds inside residues, O3'-P between them.
    atoms = []  # (residue index, name, position)
    index = {}
    residues_flat = [r for residues in chains for r in residues]
    for ri, r in enumerate(residues_flat):
        for an, pos in r.atoms.items():
            index[(ri, an)] = len(atoms)
            atoms.append((ri, an, pos))
    neighbours = [set() for _ in atoms]

    def bond(i, j):
        neighbours[i].add(j)
        neighbours[j].add(i)

    bond_z, bond_rows = [], []
    for ri, r in enumerate(residues_flat):
        for a1, a2, value, esd in dictionary_bonds(comps.get(r.comp)):
            if (ri, a1) in index and (ri, a2) in index:
                i, j = index[(ri, a1)], index[(ri, a2)]
                bond(i, j)
                if a1 in SUGAR_PHOSPHATE and a2 in SUGAR_PHOSPHATE:
                    d = atoms[i][2].dist(atoms[j][2])
                    z = (d - value) / esd
                    bond_z.append(z)
                    bond_rows.append((abs(z), "%s %s-%s %.3f (%.3f)" % (r.label(), a1, a2, d, value)))
    for ri in range(1, len(residues_flat)):
        prev, r = residues_flat[ri - 1], residues_flat[ri]
        if prev.chain == r.chain and linked(prev, r):
            i, j = index[(ri - 1, "O3'")], index[(ri, "P")]
            bond(i, j)
            d = atoms[i][2].dist(atoms[j][2])
            z = (d - LINK_O3P) / LINK_O3P_ESD
            bond_z.append(z)
            bond_rows.append((abs(z), "%s O3'-P %.3f (%.3f)" % (r.label(), d, LINK_O3P)))

    # Close contacts between residues.
    close = []
    for i in range(len(atoms)):
        ri, ni, pi = atoms[i]
        near = set(neighbours[i])
        for j in neighbours[i]:
            near |= neighbours[j]
        for j in range(i + 1, len(atoms)):
            rj, nj, pj = atoms[j]
            if ri == rj or j in near:
                continue
            d = pi.dist(pj)
            if d < CONTACT_LIMIT:
                close.append("%s:%s-%s:%s %.2f" % (residues_flat[ri].label(), ni,
                                                   residues_flat[rj].label(), nj, d))
    report(name, "contacts", not close, "%d closer than %.1f: %s" % (len(close), CONTACT_LIMIT, close[:8]))

    # Backbone torsions against the reference's circular means.
    values = backbone_torsions(chains)
    if torsion_values is not None:
        torsion_values.update(values)
    shares, failing = [], []
    for kind in TORSION_KINDS:
        vs = values[kind]
        inside = sum(1 for v, _ in vs if gap(v, reference_means[kind]) <= TORSION_WINDOW)
        share = inside / len(vs) if vs else 0.0
        shares.append("%s %d/%d" % (kind, inside, len(vs)))
        if share < TORSION_SHARE:
            failing.append(kind)
    report(name, "torsions", not failing, "within %g of the reference means: %s; below %d %%: %s" %
           (TORSION_WINDOW, ", ".join(shares), round(100 * TORSION_SHARE), failing))

    rmsz = math.sqrt(sum(z * z for z in bond_z) / len(bond_z)) if bond_z else float("inf")
    report(name, "bonds", rmsz <= BOND_RMSZ_LIMIT, "sugar-phosphate bond rms-Z %.2f over %d bonds" %
           (rmsz, len(bond_z)))

    # Reported only: angle rms-Z and the outliers.
    angle_z, angle_rows, ranges = [], [], {"C5'-C4'-C3'": [], "C4'-C3'-O3'": []}
    for r in residues_flat:
        for ang in comps.get(r.comp).rt.angles:
            names = (ang.id1.atom, ang.id2.atom, ang.id3.atom)
            if not all(n in SUGAR_PHOSPHATE for n in names) or not all(n in r.atoms for n in names):
                continue
            value = math.degrees(gemmi.calculate_angle(*[r.atoms[n] for n in names]))
            z = (value - ang.value) / ang.esd
            angle_z.append(z)
            angle_rows.append((abs(z), "%s %s-%s-%s %.1f (%.1f)" % (r.label(), *names, value, ang.value)))
            key = "-".join(names)
            rkey = "-".join(reversed(names))
            for k in (key, rkey):
                if k in ranges:
                    ranges[k].append(value)
    arms = math.sqrt(sum(z * z for z in angle_z) / len(angle_z)) if angle_z else float("nan")
    figures("%s\tangle rms-Z %.2f over %d sugar-phosphate angles" % (name, arms, len(angle_z)))
    figures("%s\tbond rms-Z %.2f over %d sugar-phosphate bonds" % (name, rmsz, len(bond_z)))
    angle_rows.sort(reverse=True)
    bond_rows.sort(reverse=True)
    figures("%s\tworst angles: %s" % (name, "; ".join("%s Z %.1f" % (t, z) for z, t in angle_rows[:5])))
    figures("%s\tworst bonds: %s" % (name, "; ".join("%s Z %.1f" % (t, z) for z, t in bond_rows[:5])))
    for k, vs in ranges.items():
        if vs:
            figures("%s\t%s from %.1f to %.1f" % (name, k, min(vs), max(vs)))
    figures("%s\ttorsions %s" % (name, ", ".join(shares)))
    figures("%s\tsugar puckers %s" % (name, puckers(residues_flat)))
    return residues_flat


def main(argv):
    if len(argv) < 4:
        sys.stderr.write(__doc__)
        return 2
    comps = ChemComps(argv[1])
    reference, models = argv[2], argv[3:]
    all_ok = True

    def report(name, check, ok, detail):
        nonlocal all_ok
        all_ok = all_ok and ok
        print("%s\t%s\t%s\t%s" % (name, check, "ok" if ok else "FAIL", detail))

    def figures(text):
        print("figure\t" + text)

    ref_chains, _ = read_file(reference)
    ref_values = backbone_torsions(ref_chains)
    means = {k: circular_mean([v for v, _ in ref_values[k]]) for k in TORSION_KINDS}
    figures("reference means " + ", ".join("%s %.1f" % (k, means[k]) for k in TORSION_KINDS))
    check_file(reference, comps, means, report, figures)

    coords = []
    for m in models:
        residues = check_file(m, comps, means, report, figures)
        coords.append({(r.chain, r.num, n): p for r in residues for n, p in r.atoms.items()})
    same = []
    for i in range(len(coords)):
        for j in range(i + 1, len(coords)):
            a, b = coords[i], coords[j]
            if a.keys() == b.keys() and all(a[k].dist(b[k]) < 0.01 for k in a):
                same.append("%s=%s" % (os.path.basename(models[i]), os.path.basename(models[j])))
    if len(models) > 1:
        report("models", "differ", not same, "%d models, the same: %s" % (len(models), same))
    return 0 if all_ok else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
