// Appended to a copy of a report page: measures the laid-out page in the
// browser and leaves what a reader would stumble on in data-problems on
// <body>, as JSON, with the page height in data-height.
(() => {
  const problems = [];
  const root = document.documentElement;
  const viewport = root.clientWidth;
  if (root.scrollWidth > viewport + 1)
    problems.push(`the page is wider than the window: ${root.scrollWidth} > ${viewport} px`);

  const overlap = (a, b) =>
    Math.min(a.right, b.right) - Math.max(a.left, b.left) > 1 &&
    Math.min(a.bottom, b.bottom) - Math.max(a.top, b.top) > 1;
  const boxes = (svg, selector) =>
    [...svg.querySelectorAll(selector)].map((e) => ({ e, r: e.getBoundingClientRect() }))
      .filter(({ r }) => r.width > 0 && r.height > 0);
  const where = (svg) => svg.getAttribute('class') || 'chart';

  // The nearest box that scrolls sideways, if any.
  const scroller = (e) => {
    for (let p = e.parentElement; p; p = p.parentElement)
      if (['auto', 'scroll'].includes(getComputedStyle(p).overflowX)) return p;
    return null;
  };
  const main = document.querySelector('main').getBoundingClientRect();
  for (const svg of document.querySelectorAll('main svg')) {
    if (svg.closest('ul.legend') || svg.matches('svg.cue')) continue;
    const r = svg.getBoundingClientRect();
    if (r.width < 50 || r.height < 50) problems.push(`${where(svg)}: drawn ${r.width} x ${r.height} px`);
    // A figure, or the box it scrolls in, must stay within the page column.
    const box = (scroller(svg) || svg).getBoundingClientRect();
    if (box.right > main.right + 1) problems.push(`${where(svg)}: reaches past the page column`);
    const texts = boxes(svg, 'text');
    for (let i = 0; i < texts.length; ++i)
      for (let j = i + 1; j < texts.length; ++j)
        if (overlap(texts[i].r, texts[j].r))
          problems.push(`${where(svg)}: labels "${texts[i].e.textContent}" and "${texts[j].e.textContent}" overlap`);
    const small = texts.filter(({ r }) => r.height < 9);
    if (small.length > 0) problems.push(`${where(svg)}: ${small.length} labels under 9 px high`);
  }

  for (const tree of document.querySelectorAll('svg.expression-tree')) {
    const nodes = boxes(tree, 'g.node');
    for (let i = 0; i < nodes.length; ++i) {
      const circle = nodes[i].e.querySelector('circle').getBoundingClientRect();
      const label = nodes[i].e.querySelector('text').getBoundingClientRect();
      if (circle.width < 28) problems.push(`tree nodes drawn only ${circle.width.toFixed(1)} px wide`);
      if (label.width > circle.width || label.height > circle.height)
        problems.push(`tree label "${nodes[i].e.textContent}" does not fit its circle`);
      for (let j = i + 1; j < nodes.length; ++j) {
        const other = nodes[j].e.querySelector('circle').getBoundingClientRect();
        if (overlap(circle, other)) problems.push('two tree nodes overlap');
      }
    }
  }

  // Every variant's chart on the same axes: the same tick labels at the same places.
  const axes = (svg) => ['x-tick', 'y-tick'].map((cls) =>
    [...svg.querySelectorAll(`text.${cls.replace(' ', '.')}`)].map((t) => `${t.textContent}@${t.getAttribute('x')},${t.getAttribute('y')}`).join(' '));
  const charts = [...document.querySelectorAll('section.variant svg.convergence')];
  for (const chart of charts.slice(1))
    if (JSON.stringify(axes(chart)) !== JSON.stringify(axes(charts[0])))
      problems.push(`the variants' charts have different axes: ${axes(charts[0]).join(' | ')} against ${axes(chart).join(' | ')}`);

  // Small panels: no title's box over another's.
  for (const svg of document.querySelectorAll('main svg')) {
    const titles = boxes(svg, 'g.panel-title');
    for (let i = 0; i < titles.length; ++i)
      for (let j = i + 1; j < titles.length; ++j)
        if (overlap(titles[i].r, titles[j].r))
          problems.push(`${where(svg)}: panel titles "${titles[i].e.textContent.trim()}" and "${titles[j].e.textContent.trim()}" overlap`);
  }

  // No two variants drawn alike: colour, dash and marker, as the legend shows them.
  for (const legend of document.querySelectorAll('svg.variants g.legend')) {
    const seen = new Map();
    for (const entry of legend.querySelectorAll('g.legend-entry:not(.reference)')) {
      const line = entry.querySelector('line');
      const marker = entry.querySelector('.marker');
      const look = [line.getAttribute('stroke'), line.getAttribute('stroke-dasharray') || 'solid',
        marker ? marker.getAttribute('class') : 'no marker'].join(' ');
      const name = entry.querySelector('text').textContent;
      if (seen.has(look)) problems.push(`variants "${seen.get(look)}" and "${name}" look alike: ${look}`);
      else seen.set(look, name);
    }
  }

  // Tables grouped: each group's block holds one table of its variants and
  // one of its comparisons, and every rate of a variant reads in percent.
  for (const group of document.querySelectorAll('section.group')) {
    const variants = group.querySelectorAll('table.variants');
    const comparisons = group.querySelectorAll('table.comparisons');
    if (variants.length !== 1 || comparisons.length !== 1)
      problems.push(`${group.id}: ${variants.length} tables of variants and ${comparisons.length} of comparisons`);
    for (const table of variants) {
      const heads = [...table.querySelectorAll('thead th')].map((th) => th.textContent.trim());
      const rate = heads.indexOf('rate');
      if (rate < 0) problems.push(`${group.id}: no rate column in ${heads.join(', ')}`);
      for (const row of table.querySelectorAll('tbody tr')) {
        const cell = row.children[rate];
        if (cell && !/^\d+(\.\d+)?%$/.test(cell.textContent.trim()))
          problems.push(`${group.id}: the rate "${cell.textContent}" is not a percentage`);
      }
    }
  }

  document.body.dataset.problems = JSON.stringify([...new Set(problems)]);
  document.body.dataset.height = String(Math.ceil(root.scrollHeight));
})();
