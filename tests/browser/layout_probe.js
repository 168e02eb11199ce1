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
    if (svg.closest('ul.legend')) continue;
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

  document.body.dataset.problems = JSON.stringify([...new Set(problems)]);
  document.body.dataset.height = String(Math.ceil(root.scrollHeight));
})();
